#include "masterdata/ui/FaultTypeDeletionWindow.h"

#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "db/TextHelpers.h"
#include "masterdata/FaultDeletion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

FaultTypeDeletionWindow::FaultTypeDeletionWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmzddel"));
    setWindowTitle(QStringLiteral("删除故障字段"));

    auto *warning =
        new QLabel(QStringLiteral("注意！删除故障字段的同时，将删除设备故障记录中含有该故障类型的的所有记录"), this);
    warning->setWordWrap(true);
    auto *listLabel = new QLabel(QStringLiteral("故障字段列表："), this);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    auto *removeOne = new QPushButton(QStringLiteral("删除故障类型"), this);
    removeOne->setObjectName(QStringLiteral("Command1"));
    auto *removeAll = new QPushButton(QStringLiteral("删除所有类型"), this);
    removeAll->setObjectName(QStringLiteral("Command3"));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(removeOne);
    buttons->addWidget(removeAll);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(removeOne, &QPushButton::clicked, this, &FaultTypeDeletionWindow::deleteFaultType);
    connect(removeAll, &QPushButton::clicked, this, &FaultTypeDeletionWindow::deleteAllFaultTypes);
    connect(exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    refreshList(masterdata::kFaultTypeHeadingsOnOpen);
    resize(sizeHint());
}

QSize FaultTypeDeletionWindow::sizeHint() const
{
    return {500, 480};
}

bool FaultTypeDeletionWindow::refreshList(const char *formatString)
{
    QString message;
    const auto records = masterdata::listFaultTypes(message);
    if (!records) {
        dialogs().message(this, message);
        return false;
    }
    m_grid->bindRecordSet(*records);
    if (formatString)
        m_grid->setFormatString(QString::fromUtf8(formatString));
    m_grid->redraw();
    return true;
}

void FaultTypeDeletionWindow::deleteFaultType()
{
    const QString typed =
        dialogs().inputText(this, QStringLiteral("删除故障字段"), QStringLiteral("请输入要删除的故障字段序号"));
    if (!HasText(typed))
        return;
    const std::optional<qint64> id = masterdata::parseRecordNumber(typed);
    if (!id) {
        dialogs().message(this, QStringLiteral("请输入正确的故障字段序号（整数）"));
        return;
    }

    const masterdata::FaultTypeToDelete type = masterdata::findFaultTypeToDelete(*id);
    if (type.status == masterdata::LookupStatus::Failed) {
        dialogs().message(this, type.message);
        return;
    }
    if (type.status == masterdata::LookupStatus::Found) {
        // Shown before the deletion starts, so no write lock is held while the box is open.
        dialogs().message(this, masterdata::cascadeCountMessage(type.faultRecords));
        const masterdata::CascadeResult result = masterdata::deleteFaultType(type);
        if (!result.ok) {
            dialogs().message(this, result.message);
            return;
        }
    }
    refreshList(masterdata::kFaultTypeHeadingsAfterDeletion);
}

void FaultTypeDeletionWindow::deleteAllFaultTypes()
{
    if (!dialogs().confirm(this, QStringLiteral("确定要删除所有故障类型及全部故障记录吗？此操作不可恢复。")))
        return;
    const masterdata::CascadeResult result = masterdata::deleteAllFaultTypes();
    if (!result.ok) {
        dialogs().message(this, result.message);
        return;
    }
    refreshList(nullptr);
}

} // namespace quorin::ui
