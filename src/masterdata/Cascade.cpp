/*
 * Supplies the deletions that take a register row together with its fault records, shared by
 * equipment and fault types. findCascadeTarget() looks the row up and counts its records without
 * writing anything, so the count can be announced with cascadeCountMessage().
 * deleteCascadeTarget() then moves the register row and the records into one recycle bin batch
 * inside a transaction. cascadeOutcomeMessage() compares the count that really went with the one
 * announced. A target starts as Failed and only a complete lookup makes it Found.
 */
#include "masterdata/Cascade.h"

#include "db/RecycleBin.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

namespace quorin::masterdata {

QString cascadeCountMessage(qint64 faultRecords)
{
    return QStringLiteral("同时删除该设备故障记录%1个!").arg(faultRecords);
}

QString cascadeOutcomeMessage(const CascadeResult &result, qint64 announcedFaultRecords)
{
    if (!result.ok)
        return nothingDeletedMessage(result.message);
    QString text = deletedMessage(result.deleted);
    // Counted and deleted in the deletion's own transaction: this is what really went.
    if (result.faultRecords != announcedFaultRecords)
        text = QStringLiteral("实际删除该设备故障记录%1个\n").arg(result.faultRecords) + text;
    return text;
}

QString deletedMessage(const QString &what)
{
    return QStringLiteral("已删除：%1%2").arg(what, db::restorableSuffix());
}

QString nothingDeletedMessage(const QString &statusMessage)
{
    return QStringLiteral("%1\n没有删除任何记录").arg(statusMessage);
}

CascadeTarget findCascadeTarget(const QSqlDatabase &database, const char *findStatement, const QVariant &lookup,
                                const char *countStatement)
{
    CascadeTarget target;
    const db::SqlOutcome found = db::ExecuteSql(database, QString::fromUtf8(findStatement), {lookup}, target.message);
    // No record set means the statement failed. The status stays Failed and the message is already
    // set.
    if (!found.records)
        return target;
    if (found.records->isEmpty()) {
        target.status = LookupStatus::NotFound;
        return target;
    }
    // Column 0 is 序号 and column 1 is the key as stored, which may differ from the lookup as typed.
    target.id = found.records->value(0, 0).toLongLong();
    target.key = found.records->text(0, 1);

    // The count is bound to the stored key, not to the lookup, so it matches what the deletion
    // will later move.
    const db::SqlOutcome counted = db::ExecuteSql(database, QString::fromUtf8(countStatement), {target.key}, target.message);
    if (!counted.records)
        return target;
    target.faultRecords = counted.records->value(0, 0).toLongLong();
    target.status = LookupStatus::Found;
    // A Found target carries no message.
    target.message.clear();
    return target;
}

CascadeResult deleteCascadeTarget(const QSqlDatabase &database, const CascadeTarget &target, const CascadeShape &shape)
{
    CascadeResult result;
    // A NotFound or Failed target passes its message through, and ok stays false.
    if (target.status != LookupStatus::Found) {
        result.message = target.message;
        return result;
    }
    db::Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    const QString what = QString::fromUtf8(shape.what);
    std::optional<db::BinBatch> batch =
        db::BinBatch::start(database, QString::fromUtf8(shape.operation), QStringLiteral("%1 %2").arg(what, target.key), result.message);
    if (!batch)
        return result;
    // The register row goes first: on a server its row lock makes an entry on the same key wait
    // (or be refused), so no record of it is left behind.
    const std::optional<qint64> rows =
        batch->move(QString::fromUtf8(shape.registerTable), QStringLiteral("序号 = ?"), {target.id}, result.message);
    if (!rows)
        return result;
    const std::optional<qint64> records =
        batch->move(QStringLiteral("故障登记表"), QString::fromUtf8(shape.recordCondition), {target.key}, result.message);
    if (!records)
        return result;
    // For example, "设备 A001 及其故障记录 3 条". It is also the batch's description.
    result.deleted = QStringLiteral("%1 %2 及其故障记录 %3 条").arg(what, target.key).arg(*records);
    // The batch is finished inside the transaction, so the bin batch and the audit row commit
    // together with the moves.
    if (!batch->finish(result.deleted, result.message) || !transaction.commit(result.message))
        return result;
    // The counts and the batch id are filled only after commit, so a failed result reports zero of
    // each.
    result.ok = true;
    result.mainRows = *rows;
    result.faultRecords = *records;
    result.binBatch = batch->id();
    return result;
}

} // namespace quorin::masterdata
