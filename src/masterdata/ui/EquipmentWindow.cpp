#include "masterdata/ui/EquipmentWindow.h"

#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "masterdata/EquipmentRegister.h"
#include "masterdata/ui/EquipmentList.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

EquipmentWindow::EquipmentWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("添加设备信息"));

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("txt_mc"));
    m_number = new QLineEdit(frame);
    m_number->setObjectName(QStringLiteral("txt_bh"));
    auto *add = new QPushButton(QStringLiteral("添加"), frame);
    add->setObjectName(QStringLiteral("cmd_add"));
    auto *back = new QPushButton(QStringLiteral("返回"), frame);
    back->setObjectName(QStringLiteral("cmd_exit"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("设备名称:"), m_name);
    fields->addRow(QStringLiteral("设备编号:"), m_number);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(back);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(fields);
    frameLayout->addLayout(buttons);

    auto *listLabel = new QLabel(QStringLiteral("设备信息列表："), this);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);

    connect(add, &QPushButton::clicked, this, &EquipmentWindow::addEquipment);
    connect(back, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    refreshList();
    resize(560, 520);
}

void EquipmentWindow::refreshList()
{
    showEquipmentList(*m_grid, this);
}

void EquipmentWindow::addEquipment()
{
    const masterdata::AddEquipmentResult result = masterdata::addEquipment(m_name->text(), m_number->text());
    switch (result.outcome) {
    case masterdata::AddEquipmentOutcome::Added:
        refreshList();
        m_grid->scrollToBottom();
        m_name->clear();
        m_number->clear();
        m_name->setFocus();
        return;
    case masterdata::AddEquipmentOutcome::Failed:
        dialogs().message(this, result.message);
        return;
    default:
        dialogs().warning(this, result.message);
        // After every refusal the name box takes the focus, also when the number was at fault.
        m_name->setFocus();
        return;
    }
}

} // namespace quorin::ui
