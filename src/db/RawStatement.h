#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace quorin::db {

// A prepared statement run straight on the SQLite connection under a QSqlDatabase. Only for the
// bulk paths that touch a million records (loading sample data, the cycle analysis), where the Qt
// driver's copy of every value into a QVariant costs more than the database itself. Values are
// bound, never spliced, as everywhere else.
class RawStatement {
public:
    enum class Step { Row, Done, Error };

    RawStatement(const QSqlDatabase &database, const QString &sql);
    ~RawStatement();
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    // False when the statement could not be prepared; errorMessage() then says why.
    bool ok() const { return m_statement != nullptr; }
    // "查询错误: " + the engine's text of the last failure.
    QString errorMessage() const;

    // Parameters count from 1, as SQLite counts them.
    bool bind(int parameter, const QString &text);
    // Text already in UTF-8 (copied by SQLite), for loops that bind the same texts many times.
    bool bindUtf8(int parameter, QByteArrayView utf8);
    bool bind(int parameter, double value);
    bool bind(int parameter, qint64 value);

    Step step();
    // Ready to run again with new values.
    void reset();

    // Columns of the current row count from 0. The text's bytes (UTF-8) live until the next step.
    QByteArrayView textBytes(int column) const;
    QString text(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};

} // namespace quorin::db
