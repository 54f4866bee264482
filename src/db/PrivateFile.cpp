/*
 * Makes files that replace a target by rename. A file with an unguessable name is created
 * exclusively in the target's folder and given the wanted permission bits. It is then filled,
 * flushed and renamed over the target, and the folder is flushed afterwards. The bits come from an
 * existing file or from the process umask. Once the temporary file exists, any failure unlinks it,
 * so the target keeps its old content.
 */
#include "db/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::db {

namespace {

QString randomPart()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    // Draws 16 characters from the 62 letters and digits; bounding by sizeof - 1 keeps the array's
    // terminating zero out.
    for (int i = 0; i < 16; ++i)
        text += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))]);
    return text;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

mode_t newFileMode()
{
    // Linux tells the umask without changing it; setting it to read it would race other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The line reads like "Umask:\t0022": the text after the six-character label is
                // parsed as octal, so 0022 gives 0666 & ~022 = 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mode_t(mask);
            }
        }
    }
    // Fallback when /proc gives no Umask line: the mask can only be read by setting it, so it is
    // set to 0 and at once restored.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t fileModeOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return newFileMode();
    // Keeps only the owner, group and other rwx bits; the file type and the setuid, setgid and
    // sticky bits are dropped.
    return status.st_mode & 0777;
}

std::optional<QString> createPrivateFile(const QString &folder, const QString &stem, mode_t mode, QString &error)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral(".%1.%2.part").arg(stem, randomPart()));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A taken name only draws a new random one, up to 16 tries; any other error ends at
            // once with its text.
            if (errno == EEXIST)
                continue;
            error = systemError();
            return std::nullopt;
        }
        // Set after creation, so that the umask does not take away what the mode gives.
        const bool modeSet = ::fchmod(fd, mode) == 0;
        ::close(fd);
        if (!modeSet) {
            error = systemError();
            ::unlink(QFile::encodeName(path).constData());
            return std::nullopt;
        }
        return path;
    }
    error = QStringLiteral("无法创建临时文件");
    return std::nullopt;
}

bool syncToDisk(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          directory ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool copyFileWhole(const QString &fromPath, const QString &targetPath, mode_t mode, QString &error)
{
    QFile from(fromPath);
    if (!from.open(QIODevice::ReadOnly)) {
        error = from.errorString();
        return false;
    }
    const QFileInfo target(targetPath);
    const std::optional<QString> part = createPrivateFile(target.absolutePath(), target.fileName(), mode, error);
    if (!part)
        return false;
    const QByteArray partName = QFile::encodeName(*part);
    const int fd = ::open(partName.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool written = fd >= 0;
    QByteArray chunk;
    // Reads 1 MiB at a time. A short write advances done and writes the rest, and a write
    // interrupted by a signal is retried.
    while (written && !(chunk = from.read(1 << 20)).isEmpty()) {
        for (qsizetype done = 0; written && done < chunk.size();) {
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            written = n > 0;
            if (written)
                done += n;
        }
    }
    written = written && from.error() == QFileDevice::NoError && ::fsync(fd) == 0;
    if (!written)
        error = from.error() != QFileDevice::NoError ? from.errorString() : systemError();
    // A failed close counts as the error only when nothing failed before, so the first failure's
    // text is kept.
    if (fd >= 0 && ::close(fd) != 0 && written) {
        error = systemError();
        written = false;
    }
    if (written && std::rename(partName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        error = systemError();
        written = false;
    }
    if (!written) {
        ::unlink(partName.constData());
        return false;
    }
    // Flushes the folder's list of names so the rename reaches the disk; its result does not
    // change the return value.
    syncToDisk(target.absolutePath(), true);
    return true;
}

} // namespace quorin::db
