#include "masterdata/Cascade.h"

#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

namespace quorin::masterdata {

QString cascadeCountMessage(qint64 faultRecords)
{
    return QStringLiteral("同时删除该设备故障记录%1个!").arg(faultRecords);
}

std::optional<QString> cascadeOutcomeMessage(const CascadeResult &result, qint64 announcedFaultRecords)
{
    if (!result.ok)
        return nothingDeletedMessage(result.message);
    // Counted and deleted in the deletion's own transaction: this is what really went.
    if (result.faultRecords != announcedFaultRecords)
        return QStringLiteral("实际删除该设备故障记录%1个").arg(result.faultRecords);
    return std::nullopt;
}

QString nothingDeletedMessage(const QString &statusMessage)
{
    return QStringLiteral("%1\n没有删除任何记录").arg(statusMessage);
}

CascadeTarget findCascadeTarget(const char *findStatement, const QVariant &lookup, const char *countStatement)
{
    CascadeTarget target;
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(findStatement), {lookup}, target.message);
    if (!found.records)
        return target;
    if (found.records->isEmpty()) {
        target.status = LookupStatus::NotFound;
        return target;
    }
    target.id = found.records->value(0, 0).toLongLong();
    target.key = found.records->text(0, 1);

    const db::SqlOutcome counted = db::ExecuteSql(QString::fromUtf8(countStatement), {target.key}, target.message);
    if (!counted.records)
        return target;
    target.faultRecords = counted.records->value(0, 0).toLongLong();
    target.status = LookupStatus::Found;
    target.message.clear();
    return target;
}

CascadeResult deleteCascadeTarget(const CascadeTarget &target, const char *deleteRowStatement,
                                  const char *deleteRecordsStatement)
{
    return deleteCascadeTarget(db::applicationDatabase(), target, deleteRowStatement, deleteRecordsStatement);
}

CascadeResult deleteCascadeTarget(const QSqlDatabase &database, const CascadeTarget &target,
                                  const char *deleteRowStatement, const char *deleteRecordsStatement)
{
    CascadeResult result;
    if (target.status != LookupStatus::Found) {
        result.message = target.message;
        return result;
    }
    QList<qint64> rows;
    // The register row goes first: on a server its row lock makes an entry on the same key wait
    // (or be refused), so no record of it is left behind.
    result.ok = runInOneTransaction(database, {{deleteRowStatement, {target.id}}, {deleteRecordsStatement, {target.key}}}, rows,
                                    result.message);
    if (result.ok) {
        result.mainRows = rows.value(0);
        result.faultRecords = rows.value(1);
    }
    return result;
}

bool runInOneTransaction(const QList<BoundStatement> &statements, QList<qint64> &rowsAffected, QString &message)
{
    return runInOneTransaction(db::applicationDatabase(), statements, rowsAffected, message);
}

bool runInOneTransaction(const QSqlDatabase &database, const QList<BoundStatement> &statements,
                         QList<qint64> &rowsAffected, QString &message)
{
    rowsAffected.clear();
    db::Transaction transaction(database);
    if (!transaction.begin(message))
        return false;
    for (const BoundStatement &statement : statements) {
        const db::SqlOutcome outcome = db::ExecuteSql(database, statement.text, statement.values, message);
        if (!outcome)
            return false; // the transaction rolls back when left
        rowsAffected << outcome.rowsAffected;
    }
    return transaction.commit(message);
}

} // namespace quorin::masterdata
