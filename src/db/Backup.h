#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::db {

// Copies of the data file are only ever made through SQLite's online backup: a copied data.mdb
// without its -wal loses whatever was saved since the last checkpoint, and a copy taken while
// another Quorin writes may be torn. All of this runs on connections of its own (no Qt SQL), so it
// may run on any thread while the windows keep theirs.

enum class CheckDepth {
    Quick, // PRAGMA quick_check: page and record structure, fast enough for every start
    Full,  // PRAGMA integrity_check: indexes against their tables too
};

struct FileCheck {
    bool ok = false;
    bool isQuorinFile = false; // an SQLite file with the three tables and their columns
    QString problem;           // why not, in the user's words
};

// Is this file a sound data file of ours? Opens it read-only and changes nothing.
FileCheck checkDataFile(const QString &path, CheckDepth depth);

struct BackupOutcome {
    bool ok = false;
    // On failure: whether the copy could not be written where asked (the target's fault) or the
    // data could not be read (the data file's).
    bool targetFailed = false;
    QString path;    // the finished copy
    QString message; // for the user: where it went, or why it failed
};

// A consistent copy of the data file at targetPath, taken while others may be writing. The copy is
// written under a temporary name beside the target, checked (integrity, the three tables), flushed
// to disk and only then renamed into place, so targetPath is either a good copy or untouched.
// A backup the user asks for gets the full check. The daily automatic one gets the quick check
// (every page and record of the copy; an eighth of the CPU time at five million records): the copy is page for page the data
// file, which passed its start-up check that day, and what only the full check sees (an index out
// of step with its table) is the data file's own, loses no record, and is found by the next backup
// the user makes and by a restore, both of which check fully.
BackupOutcome backupDataFile(const QString &dataFile, const QString &targetPath, CheckDepth depth = CheckDepth::Full);

// A server's data is the server's to back up (pg_dump); backupDataFile and restoreDataFile refuse a
// server URL with this text.
QString serverBackupHint();

// Where backups go: "backup/" beside the data folder when the file lives in a folder named "data"
// (the program's own layout), else a "backup/" folder inside the file's folder.
QString backupFolderFor(const QString &dataFile);
// data-YYYYMMDD-HHMMSS.mdb
QString manualBackupName(const QDateTime &when);
QString defaultBackupPath(const QString &dataFile, const QDateTime &when);

// The copy a restore keeps of what it replaces: before-restore-YYYYMMDD-HHMMSS.mdb.
QString preRestoreBackupName(const QDateTime &when);

struct RestoreOutcome {
    bool ok = false;
    bool refused = false;          // the chosen file was not acceptable; nothing was changed
    QString safetyBackup;          // the copy of the data that was replaced
    QString message;               // for the user
};

// Replaces the contents of dataFile by those of fromPath. The file is checked first (ours, intact);
// the current data is backed up into its backup folder; then the new contents are written in one
// transaction of the engine, so a reader (or a crash) sees the old data or the new, never a mix.
// Every connection of this process to dataFile must be closed by the caller first.
RestoreOutcome restoreDataFile(const QString &dataFile, const QString &fromPath, const QDateTime &when);

// The newest backup in the folder that passes the quick check (newest by the time in its name, or
// its modification time); nothing when there is none.
std::optional<QString> newestGoodBackup(const QString &backupFolder);

} // namespace quorin::db
