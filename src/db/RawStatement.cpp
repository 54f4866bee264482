/*
 * Runs one prepared statement either on the sqlite3 handle behind a Qt connection or, on
 * PostgreSQL, as a named server-side statement through libpq. The constructor picks the path: a
 * sqlite3 handle wins, otherwise an open PostgreSQL connection gets a uniquely named statement. A
 * non-empty name (serverOk) then routes every later call to the server path. On the server, bound
 * values wait as text until step() sends them all in one PQsendQueryPrepared, and rows arrive one
 * result at a time. The accessors read row 0 of the current result, decoding binary numbers and
 * dates themselves.
 */
#include "db/RawStatement.h"

#include "db/ServerConnection.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>

namespace quorin::db {

namespace {
sqlite3 *connectionOf(const QSqlDatabase &database)
{
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The driver hands its handle in a QVariant; only a type name of exactly sqlite3* lets it be
    // read as that pointer, so any other driver's handle gives nullptr.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// "?" placeholders as the server numbers them ($1, $2 …); quoted text and names are left alone.
QByteArray numberedPlaceholders(const QString &sql, int &count)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    count = 0;
    for (const QChar c : sql) {
        // Inside quotes every character is copied until the same quote closes it. A doubled quote
        // closes and reopens, with the same effect. Example: select ? where a = '?' and b = ?
        // becomes select $1 where a = '?' and b = $2, count 2.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// Type numbers of PostgreSQL's built-in types (pg_type.dat), for reading binary values.
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kDate = 1082;

template <typename Unsigned>
Unsigned bigEndian(QByteArrayView bytes)
{
    // Builds the value most significant byte first: bytes 01 02 give 0x0102 = 258 for quint16. It
    // reads sizeof(Unsigned) bytes unchecked, so callers check the length first.
    Unsigned value = 0;
    for (qsizetype i = 0; i < qsizetype(sizeof(Unsigned)); ++i)
        value = Unsigned(value << 8) | Unsigned(static_cast<unsigned char>(bytes[i]));
    return value;
}

// A binary integer or floating value as a double, or nothing when the column is of another type.
std::optional<double> binaryNumber(Oid type, QByteArrayView bytes)
{
    // bit_cast reinterprets the assembled bits as the float type. A length that does not fit the
    // column's type falls through to nothing, and real() then parses the bytes as text.
    switch (type) {
    case kFloat8:
        if (bytes.size() == 8)
            return std::bit_cast<double>(bigEndian<quint64>(bytes));
        break;
    case kFloat4:
        if (bytes.size() == 4)
            return double(std::bit_cast<float>(bigEndian<quint32>(bytes)));
        break;
    case kInt8:
        if (bytes.size() == 8)
            return double(qint64(bigEndian<quint64>(bytes)));
        break;
    case kInt4:
        if (bytes.size() == 4)
            return double(qint32(bigEndian<quint32>(bytes)));
        break;
    case kInt2:
        if (bytes.size() == 2)
            return double(qint16(bigEndian<quint16>(bytes)));
        break;
    default:
        break;
    }
    return std::nullopt;
}

QString serverError(PGconn *connection, PGresult *result)
{
    const char *text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    return queryErrorMessage(QString::fromUtf8(text).trimmed());
}
} // namespace

RawStatement::RawStatement(const QSqlDatabase &database, const QString &sql, ServerRows rows)
    : m_connection(connectionOf(database)), m_binary(rows == ServerRows::Binary)
{
    if (!m_connection && engineOf(database) == Engine::PostgreSQL && database.isOpen()) {
        m_server = nativeServerHandle(database);
        if (!m_server) {
            m_error = unopenedDatabaseMessage(database);
            return;
        }
        static std::atomic<int> counter{0};
        // The counter makes each name unique in the process (quorin_raw_1, quorin_raw_2 …); the
        // destructor deallocates the statement by that name.
        const QByteArray name = "quorin_raw_" + QByteArray::number(++counter);
        int parameters = 0;
        const QByteArray text = numberedPlaceholders(sql, parameters);
        // No parameter types are given, so the server infers them; the count found by
        // numberedPlaceholders sizes the value lists.
        PGresult *prepared = PQprepare(m_server, name.constData(), text.constData(), 0, nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
            m_error = serverError(m_server, prepared);
            PQclear(prepared);
            return;
        }
        PQclear(prepared);
        m_serverName = name;
        m_values.resize(parameters);
        // Every parameter starts null, so one never bound is sent as SQL NULL.
        m_valueIsNull.fill(true, parameters);
        return;
    }
    if (!m_connection) {
        m_error = unopenedDatabaseMessage(database);
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    // On failure m_statement is finalized and set to null, so ok() reports false and
    // errorMessage() holds SQLite's text.
    if (sqlite3_prepare_v2(m_connection, utf8.constData(), int(utf8.size()), &m_statement, nullptr) != SQLITE_OK) {
        m_error = queryErrorMessage(QString::fromUtf8(sqlite3_errmsg(m_connection)));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

RawStatement::~RawStatement()
{
    // sqlite3_finalize accepts null, so this also runs for a server statement or a failed prepare.
    sqlite3_finalize(m_statement);
    if (serverOk()) {
        // Pending results are drained first, since libpq refuses a new command while a run is
        // still streaming.
        finishServerRun();
        // The name is ours (digits); nothing from outside is in this text.
        PQclear(PQexec(m_server, ("DEALLOCATE " + m_serverName).constData()));
    }
}

void RawStatement::clearServerResult()
{
    PQclear(m_result);
    m_result = nullptr;
    m_hasRow = false;
}

void RawStatement::finishServerRun()
{
    clearServerResult();
    if (!m_streaming)
        return;
    // Left before its end: the rest is read and dropped. No cancel request: it may reach the server
    // after the run has ended and stop the connection's next statement instead.
    while (PGresult *rest = PQgetResult(m_server))
        PQclear(rest);
    m_streaming = false;
}

RawStatement::Step RawStatement::serverStep()
{
    clearServerResult();
    if (!m_streaming) {
        // A null parameter goes as a null pointer; text values stay in m_values, so the pointers
        // hold during the send.
        QList<const char *> values;
        for (qsizetype i = 0; i < m_values.size(); ++i)
            values << (m_valueIsNull[i] ? nullptr : m_values[i].constData());
        if (!PQsendQueryPrepared(m_server, m_serverName.constData(), int(values.size()), values.constData(), nullptr,
                                 nullptr, m_binary ? 1 : 0)) {
            m_error = serverError(m_server, nullptr);
            return Step::Error;
        }
        m_streaming = true;
        PQsetSingleRowMode(m_server); // refused only for a statement with no rows to give
    }
    // In single-row mode each row comes as its own PGRES_SINGLE_TUPLE result, kept in m_result
    // until the next step or reset.
    PGresult *result = PQgetResult(m_server);
    if (!result) { // the run is over (a second step after Done)
        m_streaming = false;
        return Step::Done;
    }
    switch (PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
        m_result = result;
        m_hasRow = true;
        return Step::Row;
    case PGRES_TUPLES_OK: // the end of the rows: an empty result, then nothing
    case PGRES_COMMAND_OK:
        PQclear(result);
        // libpq ends every query with a null result; draining up to it frees the connection for
        // the next run.
        while (PGresult *rest = PQgetResult(m_server))
            PQclear(rest);
        m_streaming = false;
        return Step::Done;
    default:
        m_error = serverError(m_server, result);
        PQclear(result);
        while (PGresult *rest = PQgetResult(m_server))
            PQclear(rest);
        m_streaming = false;
        return Step::Error;
    }
}

QString RawStatement::errorMessage() const
{
    return m_error;
}

bool RawStatement::bind(int parameter, const QString &text)
{
    if (serverOk())
        return bindUtf8(parameter, text.toUtf8());
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(m_statement, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool RawStatement::bindUtf8(int parameter, QByteArrayView utf8)
{
    if (serverOk()) {
        // Parameters count from 1: with 3 of them, 0 and 4 are refused and 2 fills m_values[1].
        if (parameter < 1 || parameter > m_values.size())
            return false;
        m_values[parameter - 1] = utf8.toByteArray();
        m_valueIsNull[parameter - 1] = false;
        return true;
    }
    return sqlite3_bind_text(m_statement, parameter, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool RawStatement::bind(int parameter, double value)
{
    // With 17 significant digits the server reads back the same double; 0.1 goes as
    // 0.10000000000000001.
    if (serverOk())
        return bindUtf8(parameter, QByteArray::number(value, 'g', 17));
    return sqlite3_bind_double(m_statement, parameter, value) == SQLITE_OK;
}

bool RawStatement::bind(int parameter, qint64 value)
{
    if (serverOk())
        return bindUtf8(parameter, QByteArray::number(value));
    return sqlite3_bind_int64(m_statement, parameter, value) == SQLITE_OK;
}

bool RawStatement::bindNull(int parameter)
{
    if (serverOk()) {
        if (parameter < 1 || parameter > m_values.size())
            return false;
        m_values[parameter - 1].clear();
        m_valueIsNull[parameter - 1] = true;
        return true;
    }
    return sqlite3_bind_null(m_statement, parameter) == SQLITE_OK;
}

RawStatement::Step RawStatement::step()
{
    if (serverOk())
        return serverStep();
    // Any code other than ROW or DONE is an error, and its text is taken from the connection's
    // last message.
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
    if (serverOk()) {
        finishServerRun();
        return;
    }
    sqlite3_reset(m_statement);
}

int RawStatement::columnCount() const
{
    if (serverOk())
        return m_result ? PQnfields(m_result) : 0;
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QString RawStatement::columnName(int column) const
{
    if (serverOk())
        return m_result ? QString::fromUtf8(PQfname(m_result, column)) : QString();
    return m_statement ? QString::fromUtf8(sqlite3_column_name(m_statement, column)) : QString();
}

RawStatement::Kind RawStatement::kind(int column) const
{
    if (serverOk()) {
        if (isNull(column))
            return Kind::Null;
        // In text form every non-null value reports Text, numbers included; only binary rows
        // report a numeric kind, from the column's type number.
        if (m_binary) {
            switch (PQftype(m_result, column)) {
            case kInt2:
            case kInt4:
            case kInt8:
                return Kind::Integer;
            case kFloat4:
            case kFloat8:
                return Kind::Real;
            default:
                break;
            }
        }
        return Kind::Text;
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    default:
        return Kind::Text; // text, or bytes read as text
    }
}

QByteArrayView RawStatement::textBytes(int column) const
{
    if (serverOk()) {
        // With no current row or a null value the view is empty. Otherwise it points into m_result
        // and lasts until clearServerResult.
        if (!m_hasRow || PQgetisnull(m_result, 0, column))
            return {};
        return QByteArrayView(PQgetvalue(m_result, 0, column), PQgetlength(m_result, 0, column));
    }
    // sqlite3_column_text converts a number to its text on request. The byte count is asked after
    // the text, which is the order SQLite requires for a converted value.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString RawStatement::text(int column) const
{
    const QByteArrayView bytes = textBytes(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

bool RawStatement::isNull(int column) const
{
    if (serverOk())
        return !m_hasRow || PQgetisnull(m_result, 0, column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QByteArrayView RawStatement::binaryBytes(int column) const
{
    return m_binary ? textBytes(column) : QByteArrayView();
}

double RawStatement::real(int column) const
{
    if (serverOk()) {
        if (m_binary) {
            if (const std::optional<double> number = binaryNumber(PQftype(m_result, column), binaryBytes(column)))
                return *number;
        } // else a text column: its bytes are its text in either form
        // The server's text form has a "." point whatever the process locale says (strtod would
        // follow a comma-decimal locale and read 2.5 as 2).
        const QByteArrayView bytes = textBytes(column);
        double value = 0;
        // from_chars leaves value at 0 when the bytes hold no number, so a null or empty value
        // reads as 0.
        std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
        return value;
    }
    return sqlite3_column_double(m_statement, column);
}

qint64 RawStatement::integer(int column) const
{
    if (serverOk()) {
        if (m_binary) {
            const QByteArrayView bytes = binaryBytes(column);
            if (PQftype(m_result, column) == kInt8 && bytes.size() == 8) // beyond a double's exact integers
                return qint64(bigEndian<quint64>(bytes));
            // Other integer and float types go through a double; a float is truncated toward zero,
            // so 2.7 gives 2.
            if (const std::optional<double> number = binaryNumber(PQftype(m_result, column), bytes))
                return qint64(*number);
        }
        const QByteArrayView bytes = textBytes(column);
        qint64 value = 0;
        std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
        return value;
    }
    return sqlite3_column_int64(m_statement, column);
}

QDate RawStatement::date(int column) const
{
    if (serverOk() && m_binary && m_hasRow && PQftype(m_result, column) == kDate) {
        // Days since 2000-01-01; the two extremes stand for -infinity and infinity.
        const QByteArrayView bytes = binaryBytes(column);
        if (bytes.size() != 4)
            return {};
        // Worked case: days 0 gives Julian day 2451545, which is 2000-01-01, and days -1 gives
        // 1999-12-31.
        const qint32 days = qint32(bigEndian<quint32>(bytes));
        if (days == std::numeric_limits<qint32>::min() || days == std::numeric_limits<qint32>::max())
            return {};
        constexpr qint64 kJulianDay2000 = 2451545;
        return QDate::fromJulianDay(kJulianDay2000 + days);
    }
    // Otherwise the value's text bytes go to parseStoredDate; on a server with no current row they
    // are empty.
    return parseStoredDate(textBytes(column));
}

} // namespace quorin::db
