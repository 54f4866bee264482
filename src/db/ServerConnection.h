#pragma once

#include "db/DatabaseUrl.h"

#include <QSqlDatabase>
#include <QString>

struct pg_conn; // libpq's PGconn

namespace quorin::db {

// Opens a QPSQL connection to the server. No password is given: libpq finds one in ~/.pgpass,
// PGPASSWORD or a service file, as the server's administrator arranged. A refused login says so.
bool openServerConnection(QSqlDatabase &database, const DatabaseLocation &location, QString &error);

// The connection's description shown by GetConnectionString (never holds a password).
QString serverConnectionString(const DatabaseLocation &location);

// True when a server connection is broken (server restarted, network gone); false for files.
bool connectionLost(const QSqlDatabase &database);

// The libpq connection behind a QPSQL connection, for the bulk read path; nullptr otherwise.
::pg_conn *nativeServerHandle(const QSqlDatabase &database);

} // namespace quorin::db
