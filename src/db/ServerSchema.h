#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorin::db {

// The three tables on a PostgreSQL server, with the file's meaning: 序号 identities that are never
// given out twice, equipment numbers and fault names unique and compared without regard to ASCII
// letter case (citext under the "C" collation folds exactly the ASCII letters, as the file's NOCASE
// does, and orders the same way), dates as date, the file's indexes. One transaction.
bool createServerSchema(const QSqlDatabase &database, QString &error);

// The server's fault log indexes, "CREATE INDEX IF NOT EXISTS <name> ON …".
const QStringList &serverFaultLogIndexStatements();

// True when the connected database has no table of ours or anyone's in its schema search path.
bool isEmptyServerDatabase(const QSqlDatabase &database);

// Moves each table's identity counter past its highest 序号 (after rows were copied in with theirs).
bool advanceIdentityCounters(const QSqlDatabase &database, QString &error);

} // namespace quorin::db
