/*
 * Brings the fault log of a file opened from an earlier version up to date, and gives it the
 * history tables. upgradeIndexes reads which indexes the file has, compares them with
 * faultLogIndexStatements and supersededIndexNames, and then creates the missing ones and drops
 * the replaced ones inside one immediate transaction. upgradeHistoryTables hands the work to
 * ensureHistoryTables and only logs what it reports. Either failure is logged and returned, and
 * the next open tries again.
 */
#include "db/SchemaUpgrade.h"

#include "db/HistorySchema.h"
#include "db/Schema.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace quorin::db {

namespace {

Q_LOGGING_CATEGORY(schemaLog, "quorin.schema")

bool exec(QSqlQuery &query, const QString &sql, QString &error)
{
    // finish() frees the statement's results, so the same query object can run the next statement
    // of the transaction.
    if (query.exec(sql)) {
        query.finish();
        return true;
    }
    error = query.lastError().text();
    return false;
}

} // namespace

IndexUpgrade upgradeIndexes(const QSqlDatabase &database)
{
    IndexUpgrade result;
    // A database without this program's tables gets an empty result with ok still true.
    if (!hasQuorinSchema(database))
        return result;
    QSqlQuery query(database);
    QStringList present;
    // SQLite compares index names without regard to letter case, so present is searched
    // case-insensitively below.
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = '故障登记表'"))) {
        result.ok = false;
        result.error = query.lastError().text();
        return result;
    }
    while (query.next())
        present << query.value(0).toString();
    // Released before BEGIN IMMEDIATE, so this read no longer holds the file when the write lock
    // is asked for.
    query.finish();

    QStringList creates;
    for (const QString &statement : faultLogIndexStatements()) {
        const QString name = indexNameOf(statement);
        if (!present.contains(name, Qt::CaseInsensitive)) {
            creates << statement;
            result.created << name;
        }
    }
    for (const QString &name : supersededIndexNames()) {
        if (present.contains(name, Qt::CaseInsensitive))
            result.dropped << name;
    }
    // An up-to-date file returns here without opening a transaction, so a read-only file that
    // needs nothing never fails.
    if (creates.isEmpty() && result.dropped.isEmpty())
        return result;

    QElapsedTimer timer;
    timer.start();
    qCInfo(schemaLog).noquote() << "Updating the indexes of" << database.databaseName() << "- creating:"
                                << result.created.join(QStringLiteral(", "))
                                << "- dropping:" << result.dropped.join(QStringLiteral(", "));
    QString error;
    // IMMEDIATE takes the write lock at once, so a busy file fails before any index is built
    // rather than halfway through.
    bool done = exec(query, QStringLiteral("BEGIN IMMEDIATE"), error);
    if (done) {
        for (const QString &statement : creates)
            done = done && exec(query, statement, error);
        // Dropped only once their successors exist, so the file is never left without an index.
        for (const QString &name : result.dropped)
            done = done && exec(query, QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name), error);
        done = done && exec(query, QStringLiteral("COMMIT"), error);
        if (!done) {
            QString ignored;
            exec(query, QStringLiteral("ROLLBACK"), ignored);
        }
    }
    // The lists are cleared because the rollback undid them, so the result never names an index
    // the file does not hold.
    if (!done) {
        // A read-only or busy file still answers every statement, only more slowly; next open tries again.
        qCWarning(schemaLog).noquote() << "Index update left for a later open:" << error;
        result.ok = false;
        result.error = error;
        result.created.clear();
        result.dropped.clear();
        return result;
    }
    qCInfo(schemaLog).noquote() << "Indexes updated in" << timer.elapsed() << "ms";
    return result;
}

bool upgradeHistoryTables(const QSqlDatabase &database)
{
    QStringList created;
    QString error;
    if (!ensureHistoryTables(database, created, error)) {
        qCWarning(schemaLog).noquote() << "Recycle bin and audit tables left for a later open:" << error;
        return false;
    }
    if (!created.isEmpty())
        qCInfo(schemaLog).noquote() << "Added to" << database.databaseName() << ":" << created.join(QStringLiteral(", "));
    return true;
}

} // namespace quorin::db
