#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <QByteArray>
#include <QList>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace quorin::db {

// A prepared statement run straight on the SQLite connection under a QSqlDatabase, or on the libpq
// connection under a PostgreSQL one. Only for the bulk paths that touch a million records (loading
// sample data, the cycle analysis), where the Qt driver's copy of every value into a QVariant costs
// more than the database itself. Values are bound, never spliced, as everywhere else ("?" in the
// text; the server is sent "$1", "$2"… and the values apart). On a server each run is one prepared
// query whose rows (text, or binary: ServerRows) are streamed one at a time (libpq's single-row
// mode), so a million of them are never held at once; a date column reads as yyyy-MM-dd in text.
// While a run streams, the connection serves nothing else: read it to its end, or reset().
class RawStatement {
public:
    enum class Step { Row, Done, Error };
    // How a server sends the rows. Binary spares the server writing every value as text and the
    // reader parsing it back (a date is 4 bytes, a float8 8): for the statements of a million rows.
    // Its columns must be of text types (text, citext, varchar: textBytes as in text form), integers,
    // float4/float8 (integer(), real()) or date (date()); a data file is the same either way.
    enum class ServerRows { Text, Binary };

    RawStatement(const QSqlDatabase &database, const QString &sql, ServerRows rows = ServerRows::Text);
    ~RawStatement();
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    // False when the statement could not be prepared; errorMessage() then says why.
    bool ok() const { return m_statement != nullptr || serverOk(); }
    // "查询错误: " + the engine's text of the last failure.
    QString errorMessage() const;

    // Parameters count from 1, as SQLite counts them.
    bool bind(int parameter, const QString &text);
    // Text already in UTF-8 (copied by SQLite), for loops that bind the same texts many times.
    bool bindUtf8(int parameter, QByteArrayView utf8);
    bool bind(int parameter, double value);
    bool bind(int parameter, qint64 value);
    bool bindNull(int parameter);

    Step step();
    // Ready to run again with new values.
    void reset();

    // The result's columns (on a server, once the first step ran).
    int columnCount() const;
    QString columnName(int column) const;
    // What a column of the current row holds; a server's values are text (or null).
    enum class Kind { Null, Integer, Real, Text };
    Kind kind(int column) const;

    // Columns of the current row count from 0. The text's bytes (UTF-8) live until the next step.
    QByteArrayView textBytes(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;
    // A stored date (yyyy-MM-dd in a data file, a date column on a server); invalid when it is none.
    QDate date(int column) const;

private:
    bool serverOk() const { return !m_serverName.isEmpty(); }
    // The current row's value of a column sent in binary form (empty when null or in text form).
    QByteArrayView binaryBytes(int column) const;
    Step serverStep();
    void clearServerResult();
    // Ends a run still streaming (the rest read and dropped), so the connection is free again.
    void finishServerRun();

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
    // PostgreSQL
    pg_conn *m_server = nullptr;
    QByteArray m_serverName;     // of the prepared statement
    QList<QByteArray> m_values;  // bound, as text
    QList<bool> m_valueIsNull;
    pg_result *m_result = nullptr; // the current row's (single-row mode)
    bool m_streaming = false;      // a run was sent and its results are not all read
    bool m_hasRow = false;
    bool m_binary = false;         // rows asked for in binary form
};

} // namespace quorin::db
