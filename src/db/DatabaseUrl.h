#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace quorin::db {

// The two engines Quorin speaks: the embedded file (one workstation) and a PostgreSQL server
// (several workstations on one database).
enum class Engine { SQLite, PostgreSQL };

// Where the data is: a file path, or a server named by "postgresql://user@host:port/database".
// A Unix socket folder may be given as "?host=/path" (libpq's own form). Quorin never keeps a
// password: the server's login comes from ~/.pgpass, PGPASSWORD or a service file.
struct DatabaseLocation {
    Engine engine = Engine::SQLite;
    QString filePath;      // SQLite
    QString user;          // PostgreSQL: empty means the login name
    QString host;          // a host name, an address or a socket folder; empty means the local socket
    int port = 5432;
    QString databaseName;

    bool isServer() const { return engine == Engine::PostgreSQL; }
    // The form shown to users and accepted back by parseDatabaseLocation.
    QString displayText() const;
};

// True when the text names a server ("postgresql://" or "postgres://").
bool isServerUrl(const QString &text);

// A file path is taken as it is; a server URL is checked. A URL with a password (or anything else
// that cannot name a server) is refused with the reason in error.
std::optional<DatabaseLocation> parseDatabaseLocation(const QString &text, QString &error);

Engine engineOf(const QSqlDatabase &database);

// A location as users see it: a file in the system's form, a server by its checked address, or,
// for an address that is refused, the reason only (never the address: it may hold a password).
QString locationDisplayText(const QString &location);

// The database named in quorin.ini ([database] url=…), beside the program or in the user's config
// folder (~/.config/Quorin/quorin.ini); the program's one wins. Empty when neither names one.
QString configuredDatabaseUrl();
// Where the setting file is read from, in that order.
QStringList settingFileCandidates();

} // namespace quorin::db
