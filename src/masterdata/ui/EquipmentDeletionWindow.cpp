/*
 * Lets a user delete one equipment, by number, together with its fault records. The constructor
 * loads the equipment list, and the list is reloaded after a deletion succeeds or the number is
 * not found. A deletion looks the number up first, shows the record count, then runs the cascade
 * and reports its outcome.
 */
#include "masterdata/ui/EquipmentDeletionWindow.h"

#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "db/TextHelpers.h"
#include "masterdata/EquipmentDeletion.h"
#include "masterdata/ui/EquipmentList.h"

#include <QPushButton>

namespace quorin::ui {

EquipmentDeletionWindow::EquipmentDeletionWindow(QWidget *parent)
    : DeletionFrame(QString::fromUtf8(kWindowName), QStringLiteral("删除设备"),
                    QStringLiteral("注意:删除设备的同时,也会删除该设备的历史故障记录"), QStringLiteral("设备信息列表："),
                    {{QStringLiteral("cmd_del"), QStringLiteral("删除")}}, QStringLiteral("Command1"), parent)
{
    // The single action, 删除, is button 0.
    connect(actionButton(0), &QPushButton::clicked, this, &EquipmentDeletionWindow::deleteEquipment);
    refreshList();
    grid()->setSelectWholeRows(true);
    resize(sizeHint());
}

QSize EquipmentDeletionWindow::sizeHint() const
{
    return {560, 520};
}

void EquipmentDeletionWindow::refreshList()
{
    showEquipmentList(*grid(), this);
}

void EquipmentDeletionWindow::deleteEquipment()
{
    // Searched as typed: blanks are part of the number here.
    const QString number =
        dialogs().inputText(this, QStringLiteral("删除设备"), QStringLiteral("请输入并确认要删除的设备编号"));
    // A cancelled or blank entry does nothing.
    if (!HasText(number))
        return;

    const masterdata::EquipmentToDelete equipment = masterdata::findEquipmentToDelete(number);
    if (equipment.status == masterdata::LookupStatus::Failed) {
        dialogs().message(this, equipment.message);
        return;
    }
    // Any status other than Failed or Found skips the deletion without a message and only
    // refreshes the list.
    if (equipment.status == masterdata::LookupStatus::Found) {
        // Shown before the deletion starts, so no write lock is held while the box is open.
        dialogs().message(this, masterdata::cascadeCountMessage(equipment.faultRecords));
        const masterdata::CascadeResult result = masterdata::deleteEquipment(equipment);
        dialogs().message(this, masterdata::cascadeOutcomeMessage(result, equipment.faultRecords));
        // After a failed deletion the list is left as it was.
        if (!result.ok)
            return;
    }
    refreshList();
}

} // namespace quorin::ui
