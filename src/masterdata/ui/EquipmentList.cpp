/*
 * Fills a grid with the whole equipment register under its fixed headings. If the query fails, it
 * shows the status message, returns false and leaves the grid unchanged.
 */
#include "masterdata/ui/EquipmentList.h"

#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "masterdata/EquipmentRegister.h"

namespace quorin::ui {

bool showEquipmentList(Grid &grid, QWidget *parent)
{
    QString message;
    const auto records = masterdata::listEquipment(message);
    if (!records) {
        dialogs().message(parent, message);
        return false;
    }
    grid.bindRecordSet(*records);
    grid.setFormatString(QString::fromUtf8(masterdata::kEquipmentListHeadings));
    grid.redraw();
    return true;
}

} // namespace quorin::ui
