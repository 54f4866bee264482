#include "masterdata/FaultDeletion.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

namespace quorin::masterdata {

namespace {
constexpr auto kFindFaultType = "select 序号, 故障字段 from 故障字段表 where 序号 = ?";
constexpr auto kCountRecordsOfType = "select count(*) from 故障登记表 where 故障名称 = ?";
constexpr auto kDeleteFaultType = "delete from 故障字段表 where 序号 = ?";
constexpr auto kDeleteRecordsOfType = "delete from 故障登记表 where 故障名称 = ?";
constexpr auto kDeleteAllFaultTypes = "delete from 故障字段表";
constexpr auto kDeleteAllRecords = "delete from 故障登记表";
constexpr auto kDeleteRecord = "delete from 故障登记表 where 序号 = ?";
} // namespace

db::OrderedSelection faultLogSelection()
{
    return {QString::fromUtf8(kFaultLogStatement), {}, {QStringLiteral("序号")}, false};
}

std::optional<db::RecordSet> listFaultTypes(QString &message)
{
    return db::ExecuteSql(QString::fromUtf8(kFaultTypeListStatement), {}, message).records;
}

std::optional<qint64> parseRecordNumber(const QString &typed)
{
    return parseWholeNumber(typed);
}

FaultTypeToDelete findFaultTypeToDelete(qint64 id)
{
    return findCascadeTarget(kFindFaultType, id, kCountRecordsOfType);
}

CascadeResult deleteFaultType(const FaultTypeToDelete &type)
{
    return deleteCascadeTarget(type, kDeleteFaultType, kDeleteRecordsOfType);
}

CascadeResult deleteAllFaultTypes()
{
    CascadeResult result;
    QList<qint64> rows;
    result.ok = runInOneTransaction({{kDeleteAllFaultTypes, {}}, {kDeleteAllRecords, {}}}, rows, result.message);
    if (result.ok) {
        result.mainRows = rows.value(0);
        result.faultRecords = rows.value(1);
    }
    return result;
}

RecordDeletion deleteFaultRecord(qint64 id, QString &message)
{
    const db::SqlOutcome outcome = db::ExecuteSql(QString::fromUtf8(kDeleteRecord), {id}, message);
    if (!outcome)
        return RecordDeletion::Failed;
    return outcome.rowsAffected > 0 ? RecordDeletion::Deleted : RecordDeletion::NotFound;
}

bool deleteAllFaultRecords(QString &message)
{
    return db::ExecuteSql(QString::fromUtf8(kDeleteAllRecords), {}, message).ok;
}

} // namespace quorin::masterdata
