#include "masterdata/EquipmentDeletion.h"

#include "db/SqlExecutor.h"

namespace quorin::masterdata {

namespace {
constexpr auto kFindEquipment = "select 序号, 设备编号 from 设备信息表 where 设备编号 = ? order by 序号 limit 1";
constexpr auto kCountRecords = "select count(*) from 故障登记表 where 设备编号 = ?";
constexpr auto kDeleteEquipment = "delete from 设备信息表 where 序号 = ?";
constexpr auto kDeleteRecords = "delete from 故障登记表 where 设备编号 = ?";
} // namespace

EquipmentToDelete findEquipmentToDelete(const QString &typedNumber)
{
    return findCascadeTarget(kFindEquipment, typedNumber, kCountRecords);
}

CascadeResult deleteEquipment(const EquipmentToDelete &equipment)
{
    return deleteCascadeTarget(equipment, kDeleteEquipment, kDeleteRecords);
}

CascadeResult deleteEquipment(const QSqlDatabase &database, const EquipmentToDelete &equipment)
{
    return deleteCascadeTarget(database, equipment, kDeleteEquipment, kDeleteRecords);
}

} // namespace quorin::masterdata
