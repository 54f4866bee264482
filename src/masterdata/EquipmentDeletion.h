#pragma once

#include "masterdata/Cascade.h"

#include <QString>

namespace quorin::masterdata {

// An equipment chosen for deletion (its key is the 设备编号 as stored) and how many fault records
// go with it.
using EquipmentToDelete = CascadeTarget;

// Looks the number up exactly as typed (blanks are part of it; letter case is ignored by the
// column) and counts its fault records. Changes nothing, so the count can be shown before the
// deletion takes the write lock.
EquipmentToDelete findEquipmentToDelete(const QString &typedNumber);
EquipmentToDelete findEquipmentToDelete(const QSqlDatabase &database, const QString &typedNumber);

// Moves the equipment row and every fault record of its number into the recycle bin in one
// transaction: both or neither.
CascadeResult deleteEquipment(const EquipmentToDelete &equipment);
CascadeResult deleteEquipment(const QSqlDatabase &database, const EquipmentToDelete &equipment);

} // namespace quorin::masterdata
