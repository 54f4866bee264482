#include "db/SqlExecutor.h"

#include "db/DataStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quorin::db {

namespace {

QString firstWord(const QString &statement)
{
    const qsizetype blank = statement.indexOf(u' ');
    return blank < 0 ? statement : statement.left(blank);
}

SqlOutcome failure(QString &message, const QString &text)
{
    message = text;
    return {};
}

} // namespace

QString queryErrorMessage(const QString &description)
{
    return QString::fromUtf8(kQueryErrorPrefix) + description;
}

QString queryErrorMessage(const QSqlError &error)
{
    return queryErrorMessage(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

QString unopenedDatabaseMessage(const QSqlDatabase &database)
{
    QString reason = database.isValid() ? database.lastError().text() : applicationOpenError();
    if (reason.isEmpty())
        reason = QStringLiteral("数据库未打开");
    return queryErrorMessage(reason);
}

bool isActionStatement(const QString &statement)
{
    return QStringLiteral("INSERT,DELETE,UPDATE").contains(firstWord(statement).toUpper());
}

bool isErrorMessage(const QString &message)
{
    return message.startsWith(QString::fromUtf8(kQueryErrorPrefix));
}

SqlOutcome ExecuteSql(const QSqlDatabase &database, const QString &statement, const QVariantList &values,
                      QString &message)
{
    if (!database.isValid() || !database.isOpen())
        return failure(message, unopenedDatabaseMessage(database));

    const bool action = isActionStatement(statement);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(action ? statement : statement.trimmed()))
        return failure(message, queryErrorMessage(query.lastError()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return failure(message, queryErrorMessage(query.lastError()));

    SqlOutcome outcome;
    if (action) {
        outcome.rowsAffected = query.numRowsAffected();
        outcome.lastInsertId = query.lastInsertId();
        message = firstWord(statement) + QStringLiteral(" query successful");
        outcome.ok = true;
        return outcome;
    }

    const QSqlRecord record = query.record();
    QStringList columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << query.value(i);
        rows << std::move(row);
    }
    if (query.lastError().isValid())
        return failure(message, queryErrorMessage(query.lastError()));
    outcome.records = RecordSet(std::move(columns), std::move(rows));
    message = QString::number(outcome.records->recordCount());
    outcome.ok = true;
    return outcome;
}

SqlOutcome ExecuteSql(const QString &statement, const QVariantList &values, QString &message)
{
    return ExecuteSql(applicationDatabase(), statement, values, message);
}

SqlOutcome ExecuteSql(const QString &statement, QString &message)
{
    return ExecuteSql(applicationDatabase(), statement, {}, message);
}

} // namespace quorin::db
