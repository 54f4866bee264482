#include "db/Transaction.h"

#include "db/DataStore.h"
#include "db/Dialect.h"
#include "db/SqlExecutor.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quorin::db {

namespace {
// The file takes its write lock up front, so a second process waits at the start instead of
// failing half-way; the server locks row by row (READ COMMITTED), and the operations that need
// more lock the rows they depend on.
constexpr DialectStatement kBegin{"BEGIN IMMEDIATE", "BEGIN"};

bool run(const QSqlDatabase &database, const QString &sql, QString &message)
{
    if (!database.isValid() || !database.isOpen()) {
        message = unopenedDatabaseMessage(database);
        return false;
    }
    QSqlQuery query(database);
    if (query.exec(sql))
        return true;
    message = queryErrorMessage(query.lastError());
    return false;
}
} // namespace

Transaction::Transaction(QSqlDatabase database) : m_database(std::move(database)) {}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::begin(QString &message)
{
    // Every change begins here or in ExecuteSql: a read-only file says why before trying.
    if (const QString reason = readOnlyReason(m_database); !reason.isEmpty()) {
        message = reason;
        m_active = false;
        return false;
    }
    m_active = run(m_database, kBegin.text(m_database), message);
    return m_active;
}

bool Transaction::commit(QString &message)
{
    if (!m_active)
        return false;
    if (!run(m_database, QStringLiteral("COMMIT"), message))
        return false; // still active: the destructor rolls back
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    QString ignored;
    run(m_database, QStringLiteral("ROLLBACK"), ignored);
    m_active = false;
}

} // namespace quorin::db
