#pragma once

#include "db/Backup.h"
#include "db/BackupRotation.h"
#include "db/RecycleBin.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorin::db {

// What the program learns about its data file when it starts, gathered off the window's thread
// on connections of its own: is the file sound (quick check), where is the newest good backup when
// it is not, does it lie on a network share, and today's automatic backup.
struct StartupReport {
    bool fileExists = false;
    FileCheck integrity;
    std::optional<QString> goodBackup;    // only looked for when the check failed
    std::optional<QString> networkNotice; // the share warning, once per process
    std::optional<AutomaticBackupOutcome> automaticBackup; // only taken from a sound file
    std::optional<BinEmptyResult> binPurge; // recycle bin batches past their days, removed (file or server)
};

// The purge runs after the backup, so the day's automatic backup still holds what it removes.
StartupReport runStartupChecks(const QString &dataFile, const QDateTime &now);

// The message for a failed check: what is wrong, and the newest good backup when there is one.
QString integrityFailureMessage(const StartupReport &report);

} // namespace quorin::db
