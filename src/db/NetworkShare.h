#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quorin::db {

// WAL keeps its index in shared memory, which only works between processes of one computer: on a
// network file system two workstations would each believe they hold the lock. A data file there uses
// the rollback journal instead.

// The file system type number (statfs f_type) of the folder that holds a path; nothing when it
// cannot be read. Replaceable so that tests can pretend a path lies on any file system.
using FileSystemTypeProbe = std::function<std::optional<qint64>(const QString &path)>;
FileSystemTypeProbe setFileSystemTypeProbe(FileSystemTypeProbe probe); // returns the previous one
std::optional<qint64> fileSystemType(const QString &path);

// True for the network file systems (NFS, SMB/CIFS, AFS, 9P, Ceph, …).
bool isNetworkFileSystemType(qint64 type);
bool isOnNetworkShare(const QString &path);

// The journal mode a data file at this path should use: "WAL" on a local disk, "DELETE" on a share.
QString journalModeFor(const QString &path);

// The one warning about a data file on a share.
QString networkShareMessage();

// The warning the first time it applies in this process, then nothing: the user hears it once.
std::optional<QString> takeNetworkShareNotice(const QString &path);

} // namespace quorin::db
