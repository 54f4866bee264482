#include "db/Backup.h"

#include "db/DatabaseUrl.h"

#include "db/NetworkShare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quorin::db {

namespace {

constexpr int kBusyTimeoutMs = 8000;
constexpr std::chrono::seconds kBackupPatience{30};
constexpr auto kDateTimeStamp = "yyyyMMdd-HHmmss";

// The columns every part of the program relies on; a file that lacks one is not ours.
constexpr const char *kSchemaProbes[] = {
    "select 序号, 设备编号, 设备名称 from 设备信息表 limit 0",
    "select 序号, 故障字段 from 故障字段表 limit 0",
    "select 序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数 from 故障登记表 limit 0",
};

class Connection {
public:
    Connection(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        m_status = sqlite3_open_v2(name.constData(), &m_handle, flags, nullptr);
        if (m_handle)
            sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close_v2(m_handle); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_status == SQLITE_OK; }
    sqlite3 *handle() const { return m_handle; }
    QString error() const
    {
        return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(m_status));
    }
    bool exec(const char *sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The first column of every row, as text; nothing when the statement fails.
    std::optional<QStringList> texts(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        QStringList rows;
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE)
            return std::nullopt;
        return rows;
    }
    bool prepares(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        const bool prepared = sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) == SQLITE_OK;
        sqlite3_finalize(statement);
        return prepared;
    }

private:
    sqlite3 *m_handle = nullptr;
    int m_status = SQLITE_ERROR;
};

bool hasSqliteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

FileCheck checkOpenConnection(Connection &connection, CheckDepth depth)
{
    FileCheck check;
    const char *pragma = depth == CheckDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    const std::optional<QStringList> verdict = connection.texts(pragma);
    if (!verdict) {
        check.problem = QStringLiteral("数据文件已损坏: %1").arg(connection.error());
        return check;
    }
    if (verdict->size() != 1 || verdict->constFirst() != QLatin1String("ok")) {
        // The engine lists every damaged page; the first few say enough.
        const QStringList lines = verdict->join(u'\n').split(u'\n', Qt::SkipEmptyParts);
        QString detail = lines.mid(0, 3).join(QStringLiteral("; "));
        if (lines.size() > 3)
            detail += QStringLiteral("; …");
        check.problem = QStringLiteral("数据文件已损坏: %1").arg(detail);
        return check;
    }
    for (const char *probe : kSchemaProbes) {
        if (!connection.prepares(probe)) {
            check.problem = QStringLiteral("不是Quorin数据文件（缺少设备信息表、故障字段表或故障登记表）");
            return check;
        }
    }
    check.ok = true;
    check.isQuorinFile = true;
    return check;
}

// Flushes a file (or a folder's entry list) to the disk.
bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies every page of the source into the destination in one step, that is within one read
// transaction of the source: the copy is the database as it was at one moment.
bool copyPages(sqlite3 *destination, sqlite3 *source, QString &error)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        error = QString::fromUtf8(sqlite3_errmsg(destination));
        return false;
    }
    // Each step already waits the busy timeout for a lock; a writer busy for longer in total
    // than the patience below makes the copy fail rather than hang.
    const auto giveUp = std::chrono::steady_clock::now() + kBackupPatience;
    int status = SQLITE_OK;
    do {
        status = sqlite3_backup_step(backup, -1);
        if (status != SQLITE_BUSY && status != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    } while (std::chrono::steady_clock::now() < giveUp);
    const int finished = sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE || finished != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errstr(status != SQLITE_DONE ? status : finished));
        if (finished != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(destination));
        return false;
    }
    return true;
}

// A connection that reads the live file: read-write when we may (a crashed writer's journal is
// then rolled back as usual), else read-only.
std::unique_ptr<Connection> openSource(const QString &dataFile, QString &error)
{
    if (!QFileInfo::exists(dataFile)) {
        error = QStringLiteral("数据文件不存在: %1").arg(QDir::toNativeSeparators(dataFile));
        return nullptr;
    }
    auto source = std::make_unique<Connection>(dataFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!source->ok())
        source = std::make_unique<Connection>(dataFile, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!source->ok()) {
        error = source->error();
        return nullptr;
    }
    return source;
}

QDateTime timeInName(const QString &fileName)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d{8}-\\d{6})"));
    const QRegularExpressionMatch match = stamp.match(fileName);
    if (!match.hasMatch())
        return {};
    return QDateTime::fromString(match.captured(1), QString::fromLatin1(kDateTimeStamp));
}

// Keeps the damaged file's bytes when it cannot be read as a database any more.
bool copyDamagedFile(const QString &dataFile, const QString &target, QString &error)
{
    for (const char *suffix : {"", "-wal"}) {
        const QString from = dataFile + QLatin1String(suffix);
        if (!QFileInfo::exists(from))
            continue;
        const QString to = target + QLatin1String(suffix);
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            error = QStringLiteral("无法复制 %1").arg(QDir::toNativeSeparators(from));
            return false;
        }
    }
    return true;
}

} // namespace

FileCheck checkDataFile(const QString &path, CheckDepth depth)
{
    FileCheck check;
    if (!QFileInfo(path).isFile()) {
        check.problem = QStringLiteral("文件不存在: %1").arg(QDir::toNativeSeparators(path));
        return check;
    }
    if (!hasSqliteHeader(path)) {
        check.problem = QStringLiteral("不是Quorin数据文件");
        return check;
    }
    Connection connection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!connection.ok()) {
        check.problem = QStringLiteral("无法打开文件: %1").arg(connection.error());
        return check;
    }
    return checkOpenConnection(connection, depth);
}

QString serverBackupHint()
{
    return QStringLiteral("数据库在服务器上，备份和恢复由服务器负责：请用 pg_dump / pg_restore（例如 "
                          "pg_dump -Fc -f quorin.dump quorin），Quorin 的备份只用于数据文件");
}

BackupOutcome backupDataFile(const QString &dataFile, const QString &targetPath)
{
    if (isServerUrl(dataFile)) {
        BackupOutcome refused;
        refused.message = serverBackupHint();
        return refused;
    }
    BackupOutcome outcome;
    const QFileInfo target(targetPath);
    const auto failed = [&](const QString &why) {
        outcome.message = QStringLiteral("备份失败: %1").arg(why);
        return outcome;
    };
    if (target.absoluteFilePath() == QFileInfo(dataFile).absoluteFilePath())
        return failed(QStringLiteral("备份文件不能是数据文件本身"));
    if (!QDir().mkpath(target.absolutePath()))
        return failed(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(target.absolutePath())));

    QString error;
    std::unique_ptr<Connection> source = openSource(dataFile, error);
    if (!source)
        return failed(error);

    // Named per process and call, so that two backups to one name never write into one file.
    static std::atomic<int> serial{0};
    const QString partPath = QStringLiteral("%1/.%2.%3-%4.part")
                                 .arg(target.absolutePath(), target.fileName())
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++serial);
    removeWithCompanions(partPath);
    {
        Connection copy(partPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
        if (!copy.ok()) {
            removeWithCompanions(partPath);
            return failed(copy.error());
        }
        if (!copyPages(copy.handle(), source->handle(), error)) {
            removeWithCompanions(partPath);
            return failed(error);
        }
        source.reset();
        // A backup is one self-contained file, whatever journal the live file uses.
        copy.exec("PRAGMA journal_mode = DELETE");
        const FileCheck check = checkOpenConnection(copy, CheckDepth::Full);
        if (!check.ok) {
            removeWithCompanions(partPath);
            return failed(check.problem);
        }
    }
    if (!syncPath(partPath, false)) {
        removeWithCompanions(partPath);
        return failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(partPath)));
    }
    const QByteArray from = QFile::encodeName(partPath);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // rename() replaces an existing target in one step: it is the old file or the new one.
    if (std::rename(from.constData(), to.constData()) != 0) {
        removeWithCompanions(partPath);
        return failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
    syncPath(target.absolutePath(), true);
    outcome.ok = true;
    outcome.path = target.absoluteFilePath();
    outcome.message = QStringLiteral("已备份到 %1").arg(QDir::toNativeSeparators(outcome.path));
    return outcome;
}

QString backupFolderFor(const QString &dataFile)
{
    const QDir folder = QFileInfo(dataFile).absoluteDir();
    if (folder.dirName() == QLatin1String("data") && !folder.isRoot())
        return QFileInfo(folder.absolutePath()).absolutePath() + QStringLiteral("/backup");
    return folder.absolutePath() + QStringLiteral("/backup");
}

QString manualBackupName(const QDateTime &when)
{
    return QStringLiteral("data-%1.mdb").arg(when.toString(QString::fromLatin1(kDateTimeStamp)));
}

QString defaultBackupPath(const QString &dataFile, const QDateTime &when)
{
    return backupFolderFor(dataFile) + u'/' + manualBackupName(when);
}

QString preRestoreBackupName(const QDateTime &when)
{
    return QStringLiteral("before-restore-%1.mdb").arg(when.toString(QString::fromLatin1(kDateTimeStamp)));
}

RestoreOutcome restoreDataFile(const QString &dataFile, const QString &fromPath, const QDateTime &when)
{
    if (isServerUrl(dataFile)) {
        RestoreOutcome refused;
        refused.refused = true;
        refused.message = serverBackupHint();
        return refused;
    }
    RestoreOutcome outcome;
    const auto failed = [&](const QString &why) {
        outcome.message = QStringLiteral("恢复失败: %1；当前数据未改变").arg(why);
        return outcome;
    };
    if (QFileInfo(fromPath).absoluteFilePath() == QFileInfo(dataFile).absoluteFilePath()) {
        outcome.refused = true;
        return failed(QStringLiteral("所选文件就是当前数据文件"));
    }
    const FileCheck check = checkDataFile(fromPath, CheckDepth::Full);
    if (!check.ok) {
        outcome.refused = true;
        return failed(check.problem);
    }

    // What is replaced is kept first; when it cannot be read as a database any more (the reason for
    // many restores), its bytes are kept instead.
    const bool liveExists = QFileInfo::exists(dataFile);
    if (liveExists) {
        const QString safety = backupFolderFor(dataFile) + u'/' + preRestoreBackupName(when);
        const BackupOutcome kept = backupDataFile(dataFile, safety);
        if (kept.ok) {
            outcome.safetyBackup = kept.path;
        } else {
            QString error;
            const QString damaged = safety.chopped(4) + QStringLiteral("-damaged.mdb");
            if (!QDir().mkpath(QFileInfo(damaged).absolutePath()) || !copyDamagedFile(dataFile, damaged, error))
                return failed(kept.message + u'；' + error);
            outcome.safetyBackup = damaged;
        }
    }

    QString error;
    if (liveExists && checkDataFile(dataFile, CheckDepth::Quick).ok) {
        // The pages are written inside one write transaction of the live file: other processes see
        // the old contents or the new ones, and a crash part-way is rolled back on the next open.
        Connection source(fromPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        Connection live(dataFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        if (!source.ok())
            return failed(source.error());
        if (!live.ok())
            return failed(live.error());
        if (!copyPages(live.handle(), source.handle(), error))
            return failed(error);
    } else {
        // No usable file to write into: a fresh copy is made beside it and renamed over it, after
        // the damaged file's journal files are set aside (they belong to the old contents).
        const QFileInfo info(dataFile);
        const QString partPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
        if (!QDir().mkpath(info.absolutePath()))
            return failed(QStringLiteral("无法创建数据文件夹: %1").arg(QDir::toNativeSeparators(info.absolutePath())));
        removeWithCompanions(partPath);
        {
            Connection source(fromPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
            Connection copy(partPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
            if (!source.ok() || !copy.ok() || !copyPages(copy.handle(), source.handle(), error)) {
                removeWithCompanions(partPath);
                return failed(error.isEmpty() ? copy.error() : error);
            }
            // The journal the data file's place calls for (never WAL on a share).
            copy.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journalModeFor(dataFile)).toUtf8().constData());
        }
        if (!syncPath(partPath, false)) {
            removeWithCompanions(partPath);
            return failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(partPath)));
        }
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(dataFile + QLatin1String(suffix));
        if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
            removeWithCompanions(partPath);
            return failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(dataFile)));
        }
        syncPath(info.absolutePath(), true);
    }

    const FileCheck after = checkDataFile(dataFile, CheckDepth::Quick);
    if (!after.ok)
        return failed(after.problem);
    outcome.ok = true;
    outcome.message = outcome.safetyBackup.isEmpty()
        ? QStringLiteral("数据已恢复")
        : QStringLiteral("数据已恢复；恢复前的数据已备份到 %1").arg(QDir::toNativeSeparators(outcome.safetyBackup));
    return outcome;
}

std::optional<QString> newestGoodBackup(const QString &backupFolder)
{
    const QFileInfoList files = QDir(backupFolder).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files);
    struct Candidate {
        QDateTime when;
        QString path;
    };
    std::vector<Candidate> candidates;
    for (const QFileInfo &file : files) {
        const QDateTime named = timeInName(file.fileName());
        candidates.push_back({named.isValid() ? named : file.lastModified(), file.absoluteFilePath()});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.when > b.when; });
    for (const Candidate &candidate : candidates) {
        if (checkDataFile(candidate.path, CheckDepth::Quick).ok)
            return candidate.path;
    }
    return std::nullopt;
}

} // namespace quorin::db
