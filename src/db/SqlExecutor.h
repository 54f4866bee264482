#pragma once

#include "db/RecordSet.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quorin::db {

// Why a statement failed, read from the engine's own codes so that no caller parses message text.
enum class SqlFailure {
    None,
    UniqueViolation,  // a second row with the same key (letter case ignored)
    ConstraintOther,  // a CHECK, NOT NULL or foreign-key rule
    Busy,             // another process held the lock past the busy timeout
    ReadOnly,         // the file or its folder cannot be written
    Full,             // the disk or the database is full
    NotADatabase,     // the file is not a database, or is damaged
    Unopened,         // no open connection
    Other,
};

// What one statement gave. `ok` is false on any failure; the status message says why, and `failure`
// with `error` (type, native code) say it as data.
struct SqlOutcome {
    bool ok = false;
    std::optional<RecordSet> records; // a successful query's rows
    qint64 rowCount = 0;              // a successful query's number of rows
    qint64 rowsAffected = 0;          // an action statement's changed rows
    QVariant lastInsertId;            // an insert's new 序号
    SqlFailure failure = SqlFailure::None;
    QSqlError error;
    explicit operator bool() const { return ok; }
};

// The kind of failure behind an engine error (SQLite result codes, PostgreSQL SQLSTATEs).
SqlFailure classifySqlError(const QSqlError &error);

// A statement with the values for its placeholders, in order.
struct BoundStatement {
    QString text;
    QVariantList values;
};

inline constexpr const char *kQueryErrorPrefix = "查询错误: ";

// Runs one statement with its values bound to the `?` placeholders in order (never spliced into
// the text). The first word (up to the first single blank; empty when the text begins with a
// blank) decides: when its upper case occurs within "INSERT,DELETE,UPDATE" the statement is an
// action and the message reads "<first word> query successful"; otherwise it is a query and the
// message is its record count. Any failure gives "查询错误: " + the engine's text. Nothing throws.
SqlOutcome ExecuteSql(const QSqlDatabase &database, const QString &statement, const QVariantList &values,
                      QString &message);

// The same on the program's data file.
SqlOutcome ExecuteSql(const QString &statement, const QVariantList &values, QString &message);
SqlOutcome ExecuteSql(const QString &statement, QString &message);

// "查询错误: " + the engine's description: the one text of every failed statement.
QString queryErrorMessage(const QSqlError &error);
QString queryErrorMessage(const QString &description);
// Why a connection is not open (the file could not be opened), as a failed statement says it.
QString unopenedDatabaseMessage(const QSqlDatabase &database);

// A value as read from either engine: a server's date column arrives as a date, the file's as ISO
// text; both are handed on as the ISO text.
QVariant engineNeutralValue(const QVariant &value);

bool isActionStatement(const QString &statement);
bool isErrorMessage(const QString &message);

} // namespace quorin::db
