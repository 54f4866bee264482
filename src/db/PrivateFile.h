#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace quorin::db {

// Files that take their place by rename are first made under a name nobody can guess, in the target
// folder, with O_CREAT|O_EXCL|O_NOFOLLOW: in a folder others may write, a name made in advance (a
// file or a link) is never written into, and no link is ever followed.

// The permission bits a new file gets from this process: 0666 less the umask.
mode_t newFileMode();

// The permission bits of an existing file; newFileMode() when it cannot be read.
mode_t fileModeOf(const QString &path);

// Makes a new empty file ".<stem>.<random>.part" in folder with exactly `mode` and returns its path;
// nothing, with the reason, when it cannot.
std::optional<QString> createPrivateFile(const QString &folder, const QString &stem, mode_t mode, QString &error);

// Copies the file at fromPath into a new private file beside targetPath, flushes it to the disk and
// renames it over targetPath: the target is then the whole copy or what it was before.
bool copyFileWhole(const QString &fromPath, const QString &targetPath, mode_t mode, QString &error);

// Flushes a file, or a folder's list of names, to the disk.
bool syncToDisk(const QString &path, bool directory);

} // namespace quorin::db
