/*
 * Decides whether a path lies on a network file system, then picks the journal mode and the
 * one-time warning from that. It reads the statfs type of the nearest existing folder. The probe
 * is a replaceable function kept behind a mutex. fileSystemType copies the probe under the lock
 * and calls it outside the lock, so a slow probe never holds the lock. Replacing the probe also
 * rearms the once-per-process notice, so each replacement starts with the warning unsent.
 */
#include "db/NetworkShare.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include <sys/vfs.h>

namespace quorin::db {

namespace {

std::optional<qint64> statfsType(const QString &path)
{
    // A file that does not exist yet lives where its folder lives.
    QFileInfo info(path);
    // Walks up until something exists: for /a/b/new.db with only /a present, /a is probed; at the
    // root the loop stops and statfs decides.
    QString probePath = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo::exists(probePath) && !QDir(probePath).isRoot())
        probePath = QFileInfo(probePath).absolutePath();
    struct statfs result {};
    if (::statfs(QFile::encodeName(probePath).constData(), &result) != 0)
        return std::nullopt;
    return qint64(result.f_type);
}

std::mutex &probeMutex()
{
    static std::mutex mutex;
    return mutex;
}

FileSystemTypeProbe &currentProbe()
{
    static FileSystemTypeProbe probe = statfsType;
    return probe;
}

std::atomic<bool> &noticeGiven()
{
    static std::atomic<bool> given{false};
    return given;
}

} // namespace

FileSystemTypeProbe setFileSystemTypeProbe(FileSystemTypeProbe probe)
{
    std::lock_guard lock(probeMutex());
    FileSystemTypeProbe previous = std::move(currentProbe());
    // An empty probe brings back the statfs one, so currentProbe() never holds an empty function
    // that fileSystemType would call.
    currentProbe() = probe ? std::move(probe) : FileSystemTypeProbe(statfsType);
    noticeGiven() = false;
    return previous;
}

std::optional<qint64> fileSystemType(const QString &path)
{
    FileSystemTypeProbe probe;
    {
        std::lock_guard lock(probeMutex());
        probe = currentProbe();
    }
    return probe(path);
}

bool isNetworkFileSystemType(qint64 type)
{
    // Magic numbers from linux/magic.h and the file systems' own sources.
    switch (quint32(type)) {
    case 0x6969u:     // NFS
    case 0x517Bu:     // SMB
    case 0xFF534D42u: // CIFS
    case 0xFE534D42u: // SMB2
    case 0x564Cu:     // NCP (NetWare)
    case 0x5346414Fu: // AFS
    case 0x6B414653u: // kAFS
    case 0x01021997u: // 9P
    case 0x73757245u: // Coda
    case 0x00C36400u: // Ceph
    case 0x01161970u: // GFS2
    case 0x7461636Fu: // OCFS2
    case 0x0BD00BD0u: // Lustre
        return true;
    default:
        return false;
    }
}

bool isOnNetworkShare(const QString &path)
{
    const std::optional<qint64> type = fileSystemType(path);
    return type && isNetworkFileSystemType(*type);
}

QString journalModeFor(const QString &path)
{
    return isOnNetworkShare(path) ? QStringLiteral("DELETE") : QStringLiteral("WAL");
}

QString networkShareMessage()
{
    return QStringLiteral("数据文件位于网络共享上：多台电脑同时使用时请改用数据库服务器");
}

std::optional<QString> takeNetworkShareNotice(const QString &path)
{
    // exchange sets the flag and returns its old value in one step, so of two threads only one
    // gets the message. A local path returns before touching the flag, so a later path on a share
    // still warns.
    if (!isOnNetworkShare(path) || noticeGiven().exchange(true))
        return std::nullopt;
    return networkShareMessage();
}

} // namespace quorin::db
