#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorin::db {

// What bringing a file's indexes up to date did.
struct IndexUpgrade {
    bool ok = true;          // false: the file could not be changed (error says why); it still works
    QStringList created;     // index names
    QStringList dropped;
    QString error;
};

// Brings the fault log of a file made by an earlier version up to date with the current indexes:
// creates the missing ones and drops those they replace, in one transaction, logged. A file that
// already has them is left alone after one look at its schema; a file without our tables too.
IndexUpgrade upgradeIndexes(const QSqlDatabase &database);

// Gives a database made by an earlier version the recycle bin, import and audit tables (logged);
// false when they could not be made (a read-only file, a role without CREATE): the data still
// reads, and every change then fails with the engine's message.
bool upgradeHistoryTables(const QSqlDatabase &database);

} // namespace quorin::db
