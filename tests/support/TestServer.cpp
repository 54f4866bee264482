/*
 * Reads the running test server's URL from a state file, creates one uniquely named database per
 * ServerDatabase, and drops it again on destruction. Both the create and the drop go through
 * administer. It opens a short-lived QPSQL connection under a fresh name, runs a single statement,
 * then closes and removes that connection. The per-test URL is the server URL with its /postgres
 * path segment replaced by the new database's name.
 */
#include "support/TestServer.h"

#include "db/ServerConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace quorin::test {

namespace {

// Runs one administrative statement on the server's maintenance database; the names in it are
// made by this file from digits, never taken from outside.
bool administer(const QString &serverUrl, const QString &statement, QString &error)
{
    // Each call registers its own connection name, so calls from several threads do not collide in
    // Qt's connection registry.
    static std::atomic<int> counter{0};
    const QString connectionName = QStringLiteral("quorin-test-admin-%1").arg(++counter);
    bool ok = false;
    {
        QString parseError;
        const std::optional<db::DatabaseLocation> location = db::parseDatabaseLocation(serverUrl, parseError);
        if (!location) {
            error = parseError;
            return false;
        }
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        if (db::openServerConnection(database, *location, error)) {
            QSqlQuery query(database);
            ok = query.exec(statement);
            if (!ok)
                error = query.lastError().text();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}

} // namespace

QString testServerUrl(QString &why)
{
    QFile state(QStringLiteral(QUORIN_TEST_SERVER_STATE));
    if (!state.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("the test server is not running (CTest starts it as TestServer.Start; by hand: "
                             "tests/support/test-server.sh start %1)")
                  .arg(state.fileName());
        return {};
    }
    // The first line starting with url= wins; everything after those four characters is taken as
    // the URL, decoded as UTF-8.
    for (const QByteArray &line : state.readAll().split('\n'))
        if (line.startsWith("url="))
            return QString::fromUtf8(line.mid(4));
    why = QStringLiteral("no url in %1").arg(state.fileName());
    return {};
}

ServerDatabase::ServerDatabase()
{
    m_serverUrl = testServerUrl(m_error);
    if (m_serverUrl.isEmpty())
        return;
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter keep names apart both across parallel test
    // processes and within one: the third database of process 4242 is quorin_test_4242_3.
    m_name = QStringLiteral("quorin_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // template0 with C collation and ctype gives every test database the same pristine,
    // byte-ordered start, whatever the server's defaults are.
    if (!administer(m_serverUrl, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                                     .arg(m_name),
                    m_error)) {
        // An empty name tells the destructor there is nothing to drop.
        m_name.clear();
        return;
    }
    // postgresql://user@/postgres?host=… → the same with the new database's name.
    m_url = m_serverUrl;
    m_url.replace(QStringLiteral("/postgres?"), QStringLiteral("/%1?").arg(m_name));
}

ServerDatabase::~ServerDatabase()
{
    if (m_name.isEmpty())
        return;
    QString ignored;
    // WITH (FORCE) ends sessions still attached to the database, such as a connection a test left
    // open; a failure here is ignored.
    administer(m_serverUrl, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), ignored);
}

std::string engineName(db::Engine engine)
{
    return engine == db::Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

} // namespace quorin::test
