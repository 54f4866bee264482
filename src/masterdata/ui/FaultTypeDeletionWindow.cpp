/*
 * Deletes fault types from the catalogue, either one asked for by its 序号 in an input box or all at
 * once after a confirmation, each together with the fault records of that type. The masterdata
 * layer does the lookups, deletions and message texts; this window only orders the dialogs and
 * rebinds the grid. Headings come from a format string on open and after a single deletion, and
 * from the column names after deleting all.
 */
#include "masterdata/ui/FaultTypeDeletionWindow.h"

#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "db/TextHelpers.h"
#include "masterdata/FaultDeletion.h"

#include <QPushButton>

namespace quorin::ui {

FaultTypeDeletionWindow::FaultTypeDeletionWindow(QWidget *parent)
    : DeletionFrame(QString::fromUtf8(kWindowName), QStringLiteral("删除故障字段"),
                    QStringLiteral("注意！删除故障字段的同时，将删除设备故障记录中含有该故障类型的的所有记录"),
                    QStringLiteral("故障字段列表："),
                    {{QStringLiteral("Command1"), QStringLiteral("删除故障类型")},
                     {QStringLiteral("Command3"), QStringLiteral("删除所有类型")}},
                    QStringLiteral("Command2"), parent)
{
    connect(actionButton(0), &QPushButton::clicked, this, &FaultTypeDeletionWindow::deleteFaultType);
    connect(actionButton(1), &QPushButton::clicked, this, &FaultTypeDeletionWindow::deleteAllFaultTypes);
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
    // On a failed read the grid keeps its previous contents and only the message is shown.
    if (!records) {
        dialogs().message(this, message);
        return false;
    }
    grid()->bindRecordSet(*records);
    // A null format string leaves the record set's own column names as headings.
    if (formatString)
        grid()->setFormatString(QString::fromUtf8(formatString));
    grid()->redraw();
    return true;
}

void FaultTypeDeletionWindow::deleteFaultType()
{
    const QString typed =
        dialogs().inputText(this, QStringLiteral("删除故障字段"), QStringLiteral("请输入要删除的故障字段序号"));
    // A cancelled or blank input ends without any message.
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
    // A status that is neither Failed nor Found deletes nothing yet still reloads the list with
    // the after-deletion headings.
    if (type.status == masterdata::LookupStatus::Found) {
        // Shown before the deletion starts, so no write lock is held while the box is open.
        dialogs().message(this, masterdata::cascadeCountMessage(type.faultRecords));
        const masterdata::CascadeResult result = masterdata::deleteFaultType(type);
        dialogs().message(this, masterdata::cascadeOutcomeMessage(result, type.faultRecords));
        // A failed cascade leaves the list as it was, without a reload.
        if (!result.ok)
            return;
    }
    refreshList(masterdata::kFaultTypeHeadingsAfterDeletion);
}

void FaultTypeDeletionWindow::deleteAllFaultTypes()
{
    if (!dialogs().confirm(this, QStringLiteral("确定要删除所有故障类型及全部故障记录吗？（可在回收站恢复）")))
        return;
    const masterdata::CascadeResult result = masterdata::deleteAllFaultTypes();
    if (!result.ok) {
        dialogs().message(this, masterdata::nothingDeletedMessage(result.message));
        return;
    }
    refreshList(nullptr);
    dialogs().message(this, masterdata::deletedMessage(result.deleted));
}

} // namespace quorin::ui
