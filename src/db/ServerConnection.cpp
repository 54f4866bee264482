#include "db/ServerConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>

namespace quorin::db {

namespace {

bool isRefusedLogin(const QString &text)
{
    return text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("no password supplied"))
        || text.contains(QLatin1String("authentication failed")) || text.contains(QLatin1String("pg_hba.conf"));
}

} // namespace

QString serverConnectionString(const DatabaseLocation &location)
{
    return QStringLiteral("Driver=QPSQL;Server=%1;Port=%2;Database=%3;User=%4")
        .arg(location.host.isEmpty() ? QStringLiteral("(local socket)") : location.host)
        .arg(location.port)
        .arg(location.databaseName, location.user);
}

bool openServerConnection(QSqlDatabase &database, const DatabaseLocation &location, QString &error)
{
    if (!database.isValid()) {
        error = QStringLiteral("PostgreSQL 驱动不可用（请安装 libqt6sql6-psql）");
        return false;
    }
    if (!location.host.isEmpty())
        database.setHostName(location.host);
    database.setPort(location.port);
    database.setDatabaseName(location.databaseName);
    if (!location.user.isEmpty())
        database.setUserName(location.user);
    database.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=quorin"));
    if (database.open()) {
        // Plan every run with its values: a plan made once for any fault type and any period walks
        // the date index for each type (a hundred times slower on a million records) instead of
        // the fault type's own index.
        QSqlQuery planning(database);
        planning.exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
        return true;
    }
    const QString reason = database.lastError().databaseText().isEmpty() ? database.lastError().text()
                                                                         : database.lastError().databaseText();
    if (isRefusedLogin(reason))
        error = QStringLiteral("数据库服务器拒绝登录（Quorin 不保存密码：请在 ~/.pgpass、PGPASSWORD 或 pg_service.conf 中提供）: %1")
                    .arg(reason.trimmed());
    else
        error = QStringLiteral("无法连接数据库服务器 %1: %2").arg(location.displayText(), reason.trimmed());
    return false;
}

PGconn *nativeServerHandle(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The driver's type is named "PGconn*" or, by its struct, "pg_conn*", as Qt versions differ.
    const QByteArray type = QByteArray(handle.typeName()).replace(' ', "");
    if (!handle.isValid() || (type != "PGconn*" && type != "pg_conn*"))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.data());
}

bool connectionLost(const QSqlDatabase &database)
{
    if (engineOf(database) != Engine::PostgreSQL)
        return false;
    if (!database.isOpen())
        return true;
    PGconn *connection = nativeServerHandle(database);
    return !connection || PQstatus(connection) == CONNECTION_BAD;
}

} // namespace quorin::db
