/*
 * Runs single statements on a connection and turns every result, success or failure, into an
 * SqlOutcome and a status message. ExecuteSql uses the statement's first word to choose between an
 * action and a query. It binds the values by position and, for a query, copies every row into a
 * RecordSet, passing each value through engineNeutralValue. Failures go through failure(), which
 * classifies the engine's native code with classifySqlError and chooses the message text. The
 * overloads without a connection run on applicationDatabase().
 */
#include "db/SqlExecutor.h"

#include "db/DataStore.h"
#include "db/TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quorin::db {

namespace {

QString firstWord(const QString &statement)
{
    // Only a blank ends the word. In "UPDATE\tt SET …" the first word is the whole text.
    const qsizetype blank = statement.indexOf(u' ');
    return blank < 0 ? statement : statement.left(blank);
}

SqlOutcome failure(QString &message, const QSqlError &error, const QSqlDatabase &database)
{
    SqlOutcome outcome;
    outcome.error = error;
    outcome.failure = classifySqlError(error);
    // For a read-only failure, readOnlyReason's explanation replaces the engine's text when it has
    // one.
    const QString reason = outcome.failure == SqlFailure::ReadOnly ? readOnlyReason(database) : QString();
    message = reason.isEmpty() ? queryErrorMessage(error) : reason;
    return outcome;
}

SqlOutcome unopened(QString &message, const QSqlDatabase &database)
{
    message = unopenedDatabaseMessage(database);
    SqlOutcome outcome;
    // An invalid connection has no error of its own, so outcome.error stays a default QSqlError.
    if (database.isValid())
        outcome.error = database.lastError();
    outcome.failure = SqlFailure::Unopened;
    return outcome;
}

} // namespace

QString queryErrorMessage(const QString &description)
{
    return QString::fromUtf8(kQueryErrorPrefix) + description;
}

QString queryErrorMessage(const QSqlError &error)
{
    // The engine's own text is preferred, and the driver's text is used only when the engine gave
    // none.
    return queryErrorMessage(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

QString unopenedDatabaseMessage(const QSqlDatabase &database)
{
    QString reason = database.isValid() ? database.lastError().text() : applicationOpenError();
    if (reason.isEmpty())
        reason = QStringLiteral("数据库未打开");
    return queryErrorMessage(reason);
}

SqlFailure classifySqlError(const QSqlError &error)
{
    if (!error.isValid() || error.type() == QSqlError::NoError)
        return SqlFailure::None;
    const QString code = error.nativeErrorCode();
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    // A SQLSTATE such as "23505" is all digits too, but it has five characters, so only shorter
    // numeric codes are read as SQLite codes.
    if (numeric && code.size() < 5) {
        // SQLite: the primary result code is the low byte of an extended one.
        switch (sqliteCode) {
        // 2067 is 8×256+19, which is constraint code 19 with the unique detail, so it is matched
        // before the low-byte reduction.
        case 2067: // SQLITE_CONSTRAINT_UNIQUE
        case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
            return SqlFailure::UniqueViolation;
        default:
            break;
        }
        // An extended code such as 517 (2×256+5) reduces to 5 and counts as Busy.
        switch (sqliteCode & 0xff) {
        case 19: // SQLITE_CONSTRAINT: the driver may report only the primary code
            return error.databaseText().contains(QLatin1String("UNIQUE")) ? SqlFailure::UniqueViolation
                                                                          : SqlFailure::ConstraintOther;
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return SqlFailure::Busy;
        case 8:  // SQLITE_READONLY
            return SqlFailure::ReadOnly;
        case 13: // SQLITE_FULL
            return SqlFailure::Full;
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return SqlFailure::NotADatabase;
        default:
            return SqlFailure::Other;
        }
    }
    // PostgreSQL: SQLSTATE classes (five characters, often all digits, so told apart by length:
    // SQLite's extended codes stay below 10000).
    if (code == QLatin1String("23505"))
        return SqlFailure::UniqueViolation;
    // Class 23 is SQLSTATE's integrity-constraint class. The unique case 23505 has already been
    // taken above.
    if (code.startsWith(QLatin1String("23")))
        return SqlFailure::ConstraintOther;
    // These are a serialization failure, a deadlock, and a lock that was not available.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return SqlFailure::Busy;
    if (code == QLatin1String("25006"))
        return SqlFailure::ReadOnly;
    if (code == QLatin1String("53100"))
        return SqlFailure::Full;
    return SqlFailure::Other;
}

QVariant engineNeutralValue(const QVariant &value)
{
    // A null date becomes a null QString, so both engines hand on a string-typed value.
    if (value.typeId() == QMetaType::QDate)
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(dateText(value.toDate()));
    return value;
}

bool isActionStatement(const QString &statement)
{
    // The test is for a substring of the list, not for equality with a word. The first word is
    // upper-cased, so "insert" counts too.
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
        return unopened(message, database);

    const bool action = isActionStatement(statement);
    if (action) {
        // A file in a folder that takes no side file is open read-only: say so, not "readonly database".
        if (const QString reason = readOnlyReason(database); !reason.isEmpty()) {
            message = reason;
            SqlOutcome outcome;
            outcome.failure = SqlFailure::ReadOnly;
            return outcome;
        }
    }
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // An action's text is prepared exactly as given, while a query's surrounding blanks are
    // trimmed first.
    if (!query.prepare(action ? statement : statement.trimmed()))
        return failure(message, query.lastError(), database);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return failure(message, query.lastError(), database);

    SqlOutcome outcome;
    if (action) {
        // The count is read before the RETURNING row is fetched below.
        outcome.rowsAffected = query.numRowsAffected();
        // The server names a new row's key only through "… RETURNING 序号"; its driver would ask
        // lastval(), which fails (and spoils the transaction) after a statement that drew no number.
        if (engineOf(database) == Engine::PostgreSQL) {
            if (query.isSelect() && query.next())
                outcome.lastInsertId = query.value(0);
        } else {
            outcome.lastInsertId = query.lastInsertId();
        }
        // The first word keeps its case as typed, so "update …" gives "update query successful".
        message = firstWord(statement) + QStringLiteral(" query successful");
        outcome.ok = true;
        return outcome;
    }

    const QSqlRecord record = query.record();
    QStringList columns;
    columns.reserve(record.count());
    // Column names are taken from the record before fetching, so a query that returns no rows
    // still has its columns.
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << engineNeutralValue(query.value(i));
        rows << std::move(row);
    }
    // An error raised while stepping through the rows ends the loop like the last row does, so it
    // is checked after the loop.
    if (query.lastError().isValid())
        return failure(message, query.lastError(), database);
    outcome.records = RecordSet(std::move(columns), std::move(rows));
    outcome.rowCount = outcome.records->recordCount();
    // The message is the bare count: three rows give "3".
    message = QString::number(outcome.rowCount);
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
