#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorin::db {

// Automatic backups: one a day, named auto-YYYYMMDD-HHMMSS.mdb so that rotation never touches a
// copy the user made by hand.
QString automaticBackupName(const QDateTime &when);
// The time in an automatic backup's name; invalid for any other name.
QDateTime automaticBackupTime(const QString &fileName);

// Which automatic backups to keep: the newest copy of each of the 7 most recent days that have one,
// plus the newest copy of each of the 4 most recent weeks (ISO weeks) that have one. Returns the
// names to remove, in the order given.
QStringList automaticBackupsToRemove(const QStringList &fileNames);

// True when the folder holds no automatic backup taken on that day.
bool automaticBackupDue(const QString &backupFolder, const QDate &today);

struct AutomaticBackupOutcome {
    enum class Status { Done, NotDue, Failed } status = Status::Failed;
    QString message;        // "已自动备份" or why not
    QStringList removed;    // old copies rotated out
};

// Takes today's automatic backup when none exists yet, then rotates the old ones.
AutomaticBackupOutcome runAutomaticBackup(const QString &dataFile, const QDateTime &now);

} // namespace quorin::db
