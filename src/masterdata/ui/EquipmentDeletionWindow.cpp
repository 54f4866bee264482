#include "masterdata/ui/EquipmentDeletionWindow.h"

#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "db/TextHelpers.h"
#include "masterdata/EquipmentDeletion.h"
#include "masterdata/EquipmentRegister.h"
#include "masterdata/ui/EquipmentList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

EquipmentDeletionWindow::EquipmentDeletionWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmsbdel"));
    setWindowTitle(QStringLiteral("删除设备"));

    auto *warning = new QLabel(QStringLiteral("注意:删除设备的同时,也会删除该设备的历史故障记录"), this);
    warning->setWordWrap(true);
    auto *listLabel = new QLabel(QStringLiteral("设备信息列表："), this);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("cmd_del"));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("Command1"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(remove, &QPushButton::clicked, this, &EquipmentDeletionWindow::deleteEquipment);
    connect(exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    refreshList();
    m_grid->setSelectWholeRows(true);
    resize(sizeHint());
}

QSize EquipmentDeletionWindow::sizeHint() const
{
    return {560, 520};
}

void EquipmentDeletionWindow::refreshList()
{
    showEquipmentList(*m_grid, this);
}

void EquipmentDeletionWindow::deleteEquipment()
{
    // Searched as typed: blanks are part of the number here.
    const QString number =
        dialogs().inputText(this, QStringLiteral("删除设备"), QStringLiteral("请输入并确认要删除的设备编号"));
    if (!HasText(number))
        return;

    const masterdata::EquipmentToDelete equipment = masterdata::findEquipmentToDelete(number);
    if (equipment.status == masterdata::LookupStatus::Failed) {
        dialogs().message(this, equipment.message);
        return;
    }
    if (equipment.status == masterdata::LookupStatus::Found) {
        // Shown before the deletion starts, so no write lock is held while the box is open.
        dialogs().message(this, masterdata::cascadeCountMessage(equipment.faultRecords));
        const masterdata::CascadeResult result = masterdata::deleteEquipment(equipment);
        if (!result.ok) {
            dialogs().message(this, result.message);
            return;
        }
    }
    refreshList();
}

} // namespace quorin::ui
