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
    EquipmentToDelete result;
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(kFindEquipment), {typedNumber}, result.message);
    if (!found.records)
        return result;
    if (found.records->isEmpty()) {
        result.status = LookupStatus::NotFound;
        return result;
    }
    result.id = found.records->value(0, 0).toLongLong();
    result.number = found.records->text(0, 1);

    const db::SqlOutcome counted = db::ExecuteSql(QString::fromUtf8(kCountRecords), {result.number}, result.message);
    if (!counted.records)
        return result;
    result.faultRecords = counted.records->value(0, 0).toLongLong();
    result.status = LookupStatus::Found;
    result.message.clear();
    return result;
}

CascadeResult deleteEquipment(const EquipmentToDelete &equipment)
{
    CascadeResult result;
    if (equipment.status != LookupStatus::Found) {
        result.message = equipment.message;
        return result;
    }
    QList<qint64> rows;
    result.ok = runInOneTransaction({{kDeleteEquipment, {equipment.id}}, {kDeleteRecords, {equipment.number}}}, rows,
                                    result.message);
    if (result.ok) {
        result.mainRows = rows.value(0);
        result.faultRecords = rows.value(1);
    }
    return result;
}

} // namespace quorin::masterdata
