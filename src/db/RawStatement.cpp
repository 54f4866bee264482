#include "db/RawStatement.h"

#include "db/SqlExecutor.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace quorin::db {

namespace {
sqlite3 *connectionOf(const QSqlDatabase &database)
{
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
} // namespace

RawStatement::RawStatement(const QSqlDatabase &database, const QString &sql) : m_connection(connectionOf(database))
{
    if (!m_connection) {
        m_error = unopenedDatabaseMessage(database);
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_connection, utf8.constData(), int(utf8.size()), &m_statement, nullptr) != SQLITE_OK) {
        m_error = queryErrorMessage(QString::fromUtf8(sqlite3_errmsg(m_connection)));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_statement);
}

QString RawStatement::errorMessage() const
{
    return m_error;
}

bool RawStatement::bind(int parameter, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(m_statement, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool RawStatement::bindUtf8(int parameter, QByteArrayView utf8)
{
    return sqlite3_bind_text(m_statement, parameter, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool RawStatement::bind(int parameter, double value)
{
    return sqlite3_bind_double(m_statement, parameter, value) == SQLITE_OK;
}

bool RawStatement::bind(int parameter, qint64 value)
{
    return sqlite3_bind_int64(m_statement, parameter, value) == SQLITE_OK;
}

RawStatement::Step RawStatement::step()
{
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        m_error = queryErrorMessage(QString::fromUtf8(sqlite3_errmsg(m_connection)));
        return Step::Error;
    }
}

void RawStatement::reset()
{
    sqlite3_reset(m_statement);
}

QByteArrayView RawStatement::textBytes(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString RawStatement::text(int column) const
{
    const QByteArrayView bytes = textBytes(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

double RawStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

qint64 RawStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

} // namespace quorin::db
