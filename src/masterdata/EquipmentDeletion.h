#pragma once

#include "masterdata/Cascade.h"

#include <QString>

namespace quorin::masterdata {

// An equipment chosen for deletion and how many fault records go with it.
struct EquipmentToDelete {
    LookupStatus status = LookupStatus::Failed;
    qint64 id = 0;        // 序号 of the equipment row
    QString number;       // 设备编号 as stored
    qint64 faultRecords = 0;
    QString message;      // the status message when the lookup failed
};

// Looks the number up exactly as typed (blanks are part of it; letter case is ignored by the
// column) and counts its fault records. Changes nothing, so the count can be shown before the
// deletion takes the write lock.
EquipmentToDelete findEquipmentToDelete(const QString &typedNumber);

// Deletes the equipment row and every fault record of its number in one transaction: both or
// neither.
CascadeResult deleteEquipment(const EquipmentToDelete &equipment);

} // namespace quorin::masterdata
