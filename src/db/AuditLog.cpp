/*
 * Writes and reads the audit log table. Each write needs an Actor made of user, workstation and
 * time. On PostgreSQL the user and time come from the server's session user and clock; on other
 * engines they come from the operating-system user and local clock. In both cases the workstation
 * comes from QUORIN_WORKSTATION or the host name. auditQuery builds one filtered select, which
 * readAudit returns as a RecordSet and writeAuditCsv streams row by row into a CsvWriter.
 */
#include "db/AuditLog.h"

#include "db/CsvWriter.h"
#include "db/DatabaseUrl.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

namespace quorin::db {

namespace {

// writeAudit binds the placeholders in this column order: time, user, workstation, operation,
// object, rows, details.
constexpr auto kInsertAudit = "insert into 操作日志 (时间, 用户, 工作站, 操作, 对象, 行数, 详情) values (?, ?, ?, ?, ?, ?, ?)";
// The login role, not the current role a SET ROLE may have changed; the server's own clock.
constexpr auto kServerActor = "select session_user, to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS')";
constexpr auto kAuditSelect = "select 时间, 用户, 工作站, 操作, 对象, 行数, 详情 from 操作日志";

QString operatingSystemUser()
{
    // The first non-blank variable wins, checked in this order. If none is set, the home folder's
    // name is used as the user.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name).trimmed();
        if (!user.isEmpty())
            return user;
    }
    return QDir::home().dirName();
}

QString workstationName()
{
    const QString configured = qEnvironmentVariable("QUORIN_WORKSTATION").trimmed();
    if (!configured.isEmpty())
        return configured;
    const QString host = QSysInfo::machineHostName();
    // With the fallback, the workstation text is never empty.
    return host.isEmpty() ? QStringLiteral("未知") : host;
}

std::optional<QStringList> distinctTexts(const QSqlDatabase &database, const char *statement, QString &message)
{
    const SqlOutcome outcome = ExecuteSql(database, QString::fromUtf8(statement), {}, message);
    if (!outcome.records)
        return std::nullopt;
    QStringList texts;
    for (qint64 row = 0; row < outcome.records->recordCount(); ++row)
        texts << outcome.records->text(row, 0);
    // The select has no order by, so the list is sorted here with listTextLess.
    std::sort(texts.begin(), texts.end(), listTextLess);
    return texts;
}

} // namespace

std::optional<Actor> currentActor(const QSqlDatabase &database, QString &message)
{
    Actor actor;
    actor.workstation = workstationName();
    // Only the user and time come from the server; the workstation is this machine's on every
    // engine.
    if (engineOf(database) == Engine::PostgreSQL) {
        const SqlOutcome asked = ExecuteSql(database, QString::fromUtf8(kServerActor), {}, message);
        // A failed query or an empty result gives nullopt, and the caller then writes nothing.
        if (!asked.records || asked.records->isEmpty())
            return std::nullopt;
        actor.user = asked.records->text(0, 0);
        actor.time = asked.records->text(0, 1);
        return actor;
    }
    return fileActor();
}

Actor fileActor()
{
    return {operatingSystemUser(), workstationName(),
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

bool writeAudit(const QSqlDatabase &database, const AuditEntry &entry, QString &message)
{
    const std::optional<Actor> actor = currentActor(database, message);
    // If the actor cannot be read, message holds the query error and no row is inserted.
    return actor && writeAudit(database, *actor, entry, message);
}

bool writeAudit(const QSqlDatabase &database, const Actor &actor, const AuditEntry &entry, QString &message)
{
    return ExecuteSql(database, QString::fromUtf8(kInsertAudit),
                      {actor.time, actor.user, actor.workstation, entry.operation, entry.object, entry.rows, entry.details},
                      message)
        .ok;
}

AuditQuery auditQuery(const AuditFilter &filter)
{
    AuditQuery query{QString::fromUtf8(kAuditSelect), {}};
    QStringList conditions;
    // 时间 is "yyyy-MM-dd HH:mm:ss" text: a day's rows lie between its date and the next date.
    if (filter.from.isValid()) {
        conditions << QStringLiteral("时间 >= ?");
        query.values << dateText(filter.from);
    }
    if (filter.to.isValid()) {
        // The bound value is the day after the to date, and the test is strict. A row stamped late
        // on the to day, say 23:59:59, still compares below the next day's date as text and is
        // included.
        conditions << QStringLiteral("时间 < ?");
        query.values << dateText(filter.to.addDays(1));
    }
    if (!filter.user.isEmpty()) {
        conditions << QStringLiteral("用户 = ?");
        query.values << filter.user;
    }
    if (!filter.operation.isEmpty()) {
        conditions << QStringLiteral("操作 = ?");
        query.values << filter.operation;
    }
    if (!conditions.isEmpty())
        query.text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Rows come back ordered by 序号, not by the 时间 text.
    query.text += QStringLiteral(" order by 序号");
    return query;
}

std::optional<RecordSet> readAudit(const QSqlDatabase &database, const AuditFilter &filter, QString &message)
{
    const AuditQuery query = auditQuery(filter);
    return ExecuteSql(database, query.text, query.values, message).records;
}

bool writeAuditCsv(const QSqlDatabase &database, const AuditFilter &filter, CsvWriter &writer, QString &message)
{
    const AuditQuery statement = auditQuery(filter);
    QSqlQuery query(database);
    // Forward-only reading avoids caching rows, so a large log reaches the CSV as it is read.
    query.setForwardOnly(true);
    // A failed prepare skips exec, and either failure is reported from lastError.
    bool ok = query.prepare(statement.text);
    for (const QVariant &value : statement.values)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok) {
        message = queryErrorMessage(query.lastError());
        return false;
    }
    // The heading comes from kAuditColumns split on commas. The loop below reads exactly the seven
    // columns that kAuditSelect selects.
    writer.writeTextRow(QString::fromUtf8(kAuditColumns).split(u','));
    while (query.next()) {
        CsvRow row;
        for (int column = 0; column < 7; ++column)
            row << CsvCell::fromValue(query.value(column));
        writer.writeRow(row);
    }
    // next() also returns false on a fetch error, so the end of the loop does not by itself mean
    // success. An error found here fails the call even though some rows may already be in the
    // writer.
    if (query.lastError().isValid()) {
        message = queryErrorMessage(query.lastError());
        return false;
    }
    return true;
}

std::optional<QStringList> auditUsers(const QSqlDatabase &database, QString &message)
{
    return distinctTexts(database, "select distinct 用户 from 操作日志", message);
}

std::optional<QStringList> auditOperations(const QSqlDatabase &database, QString &message)
{
    return distinctTexts(database, "select distinct 操作 from 操作日志", message);
}

} // namespace quorin::db
