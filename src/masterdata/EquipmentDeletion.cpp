/*
 * Applies the generic cascade to equipment. The lookup matches 设备编号 in 设备信息表, the count is taken
 * in 故障登记表 by that number, and the deletion moves both under the equipment audit operation. The
 * overloads without a database use the application database.
 */
#include "masterdata/EquipmentDeletion.h"

#include "db/AuditLog.h"
#include "db/DataStore.h"

namespace quorin::masterdata {

namespace {
// When several rows match, the one with the lowest 序号 is taken.
constexpr auto kFindEquipment = "select 序号, 设备编号 from 设备信息表 where 设备编号 = ? order by 序号 limit 1";
constexpr auto kCountRecords = "select count(*) from 故障登记表 where 设备编号 = ?";
// The fields are, in order: register table, fault log condition, audit operation and the word
// shown to the user.
constexpr CascadeShape kEquipmentCascade{"设备信息表", "设备编号 = ?", db::audit::kDeleteEquipment, "设备"};
} // namespace

EquipmentToDelete findEquipmentToDelete(const QString &typedNumber)
{
    return findEquipmentToDelete(db::applicationDatabase(), typedNumber);
}

EquipmentToDelete findEquipmentToDelete(const QSqlDatabase &database, const QString &typedNumber)
{
    return findCascadeTarget(database, kFindEquipment, typedNumber, kCountRecords);
}

CascadeResult deleteEquipment(const EquipmentToDelete &equipment)
{
    return deleteEquipment(db::applicationDatabase(), equipment);
}

CascadeResult deleteEquipment(const QSqlDatabase &database, const EquipmentToDelete &equipment)
{
    return deleteCascadeTarget(database, equipment, kEquipmentCascade);
}

} // namespace quorin::masterdata
