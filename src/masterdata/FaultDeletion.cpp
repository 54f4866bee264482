/*
 * Moves fault types and fault records into the recycle bin, and reads what each move needs first.
 * Looking up and deleting a single type go through the shared cascade helpers, using this file's
 * statements and kFaultTypeCascade. Emptying tables and deleting one record follow a fixed order:
 * open a transaction, start a bin batch, move rows, finish the batch, commit. Each overload
 * without a database uses the application database. Results start as failed and are marked done
 * only after the commit, so any early return reports failure with the message the failing step
 * filled in.
 */
#include "masterdata/FaultDeletion.h"

#include "db/AuditLog.h"
#include "db/DataStore.h"
#include "db/RecycleBin.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"

namespace quorin::masterdata {

namespace {
constexpr auto kFindFaultType = "select 序号, 故障字段 from 故障字段表 where 序号 = ?";
constexpr auto kFindFaultTypeByName = "select 序号, 故障字段 from 故障字段表 where 故障字段 = ? order by 序号 limit 1";
constexpr auto kCountRecordsOfType = "select count(*) from 故障登记表 where 故障名称 = ?";
constexpr auto kDescribeRecord = "select 日期, 班次, 设备编号, 故障名称 from 故障登记表 where 序号 = ?";
// A condition every row meets, so a bin move with it takes the whole table.
constexpr auto kEveryRow = "1 = 1";
// Deleting a type also moves the fault records whose 故障名称 equals the type's key, under the
// fault-type deletion audit operation and the label 故障类型.
constexpr CascadeShape kFaultTypeCascade{"故障字段表", "故障名称 = ?", db::audit::kDeleteFaultType, "故障类型"};
} // namespace

db::OrderedSelection faultLogSelection()
{
    // No bound values; 序号 is the column the selection is paged along.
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
    return findFaultTypeToDelete(db::applicationDatabase(), id);
}

FaultTypeToDelete findFaultTypeToDelete(const QSqlDatabase &database, qint64 id)
{
    return findCascadeTarget(database, kFindFaultType, id, kCountRecordsOfType);
}

FaultTypeToDelete findFaultTypeByName(const QSqlDatabase &database, const QString &name)
{
    return findCascadeTarget(database, kFindFaultTypeByName, name, kCountRecordsOfType);
}

CascadeResult deleteFaultType(const FaultTypeToDelete &type)
{
    return deleteFaultType(db::applicationDatabase(), type);
}

CascadeResult deleteFaultType(const QSqlDatabase &database, const FaultTypeToDelete &type)
{
    return deleteCascadeTarget(database, type, kFaultTypeCascade);
}

namespace {

// Empties the given tables (fault log last) into one bin batch.
CascadeResult emptyIntoBin(const QSqlDatabase &database, const char *operation, bool withCatalogue)
{
    CascadeResult result;
    db::Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    const QString object = withCatalogue ? QStringLiteral("全部故障类型及故障记录") : QStringLiteral("全部故障记录");
    std::optional<db::BinBatch> batch = db::BinBatch::start(database, QString::fromUtf8(operation), object, result.message);
    if (!batch)
        return result;
    // Starts at 0 rather than empty, so that without the catalogue the check below passes and
    // mainRows reports 0.
    std::optional<qint64> types = 0;
    if (withCatalogue)
        types = batch->move(QStringLiteral("故障字段表"), QString::fromUtf8(kEveryRow), {}, result.message);
    if (!types)
        return result;
    const std::optional<qint64> records = batch->move(QStringLiteral("故障登记表"), QString::fromUtf8(kEveryRow), {}, result.message);
    if (!records)
        return result;
    // Example: 3 types and 12 records give 全部故障类型 3 个及故障记录 12 条. The same text closes the bin
    // batch.
    result.deleted = withCatalogue ? QStringLiteral("全部故障类型 %1 个及故障记录 %2 条").arg(*types).arg(*records)
                                   : QStringLiteral("全部故障记录 %1 条").arg(*records);
    // The batch is finished before the commit, so its closing text is written inside the same
    // transaction as the moves.
    if (!batch->finish(result.deleted, result.message) || !transaction.commit(result.message))
        return result;
    result.ok = true;
    result.mainRows = *types;
    result.faultRecords = *records;
    result.binBatch = batch->id();
    return result;
}

} // namespace

CascadeResult deleteAllFaultTypes()
{
    return deleteAllFaultTypes(db::applicationDatabase());
}

CascadeResult deleteAllFaultTypes(const QSqlDatabase &database)
{
    return emptyIntoBin(database, db::audit::kDeleteAllFaultTypes, true);
}

CascadeResult deleteAllFaultRecords()
{
    return deleteAllFaultRecords(db::applicationDatabase());
}

CascadeResult deleteAllFaultRecords(const QSqlDatabase &database)
{
    return emptyIntoBin(database, db::audit::kDeleteAllRecords, false);
}

RecordDeletionResult deleteFaultRecord(qint64 id)
{
    return deleteFaultRecord(db::applicationDatabase(), id);
}

RecordDeletionResult deleteFaultRecord(const QSqlDatabase &database, qint64 id)
{
    RecordDeletionResult result;
    db::Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    // Reading the row inside the transaction makes the description match the row that is moved. A
    // failed read leaves records empty and the outcome Failed.
    const db::SqlOutcome found = db::ExecuteSql(database, QString::fromUtf8(kDescribeRecord), {id}, result.message);
    if (!found.records)
        return result;
    // An empty result, such as a row another user already deleted, counts as NotFound rather than
    // as a failure.
    if (found.records->isEmpty()) {
        result.outcome = RecordDeletion::NotFound;
        result.message = QStringLiteral("该记录不存在或已被删除");
        return result;
    }
    const db::RecordSet &row = *found.records;
    // Date, shift, equipment number and fault name joined by blanks, e.g. 2024-05-01 夜班 A001 电机过热.
    // This text closes the batch and builds the returned message.
    const QString what = QStringLiteral("%1 %2 %3 %4").arg(row.text(0, 0), row.text(0, 1), row.text(0, 2), row.text(0, 3));
    std::optional<db::BinBatch> batch = db::BinBatch::start(
        database, QString::fromUtf8(db::audit::kDeleteRecord), QStringLiteral("故障记录 %1").arg(id), result.message);
    if (!batch)
        return result;
    const std::optional<qint64> moved = batch->move(QStringLiteral("故障登记表"), QStringLiteral("序号 = ?"), {id}, result.message);
    if (!moved)
        return result;
    if (!batch->finish(what, result.message) || !transaction.commit(result.message))
        return result;
    result.outcome = RecordDeletion::Deleted;
    result.binBatch = batch->id();
    result.message = deletedMessage(what);
    return result;
}

} // namespace quorin::masterdata
