/*
 * Checks file handling around the data file on POSIX. The tests cover the mode bits of the data
 * file, its backups and restore copies under several umasks, and backup into a shared sticky
 * folder holding links and a file placed in advance. They also cover restores while another
 * process keeps saving, and which altered backups a restore refuses. The helpers open stores
 * through DataStore, insert rows into 故障登记表 in one transaction, read a column back through a
 * freshly opened store, and read modes with lstat so links are seen rather than followed.
 */
#include "db/Backup.h"
#include "db/DataStore.h"
#include "db/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorin::db;

namespace {

// A failure to open is recorded with its error text, and the null pointer is handed back.
std::unique_ptr<DataStore> openStore(const QString &path)
{
    QString error;
    auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
    EXPECT_TRUE(store) << error.toStdString();
    return store;
}

// All count rows go in between one explicit begin and commit, so 30000 rows are one transaction.
// The fault name cycles through 故障0 to 故障49 by i % 50, and the other columns are fixed. An ASSERT
// here returns only from this helper, not from the calling test.
void addRecords(const QSqlDatabase &database, int count)
{
    QSqlQuery query(database);
    ASSERT_TRUE(query.exec(QStringLiteral("begin")));
    query.prepare(QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                 "values ('2024-01-01', '白班', 'A001', ?, 1.5, 1)"));
    for (int i = 0; i < count; ++i) {
        query.addBindValue(QStringLiteral("故障%1").arg(i % 50));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    ASSERT_TRUE(QSqlQuery(database).exec(QStringLiteral("commit")));
}

// ExistingOnly keeps a missing path from being created. The result is the first column of every
// row as text. A failed open or query yields an empty list, which looks the same as an empty
// result.
QStringList column(const QString &path, const QString &sql)
{
    QString error;
    auto store = DataStore::open(path, DataStore::OpenMode::ExistingOnly, error);
    QStringList values;
    if (!store)
        return values;
    QSqlQuery query(store->database());
    if (query.exec(sql)) {
        while (query.next())
            values << query.value(0).toString();
    }
    return values;
}

qint64 recordCount(const QString &path)
{
    const QStringList count = column(path, QStringLiteral("select count(*) from 故障登记表"));
    // An empty list maps to -1, so a missing or unreadable file is told apart from a table with
    // zero rows.
    return count.isEmpty() ? -1 : count.front().toLongLong();
}

mode_t modeOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Only the permission bits are kept, dropping the file type and the setuid, setgid and sticky
    // bits. A failed lstat adds a failure and leaves 0 from the zeroed struct.
    return status.st_mode & 0777;
}

bool isLink(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray liveBytes(const QString &path)
{
    // The WAL file is appended, so a change that has reached only the write-ahead log still shows.
    // A missing file adds no bytes.
    return fileBytes(path) + "|" + fileBytes(path + QStringLiteral("-wal"));
}

// umask is process-wide, so it is set for one scope and the previous mask is restored on
// destruction, keeping it from leaking into later cases.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

// For umasks 022, 077 and 002, a new file gets 0666 minus the mask: 0644, 0600 and 0664. The data
// file and its first backup both carry that mode.
TEST(FileModes, TheDataFileFollowsTheUmaskAndItsCopiesFollowTheDataFile)
{
    struct Case {
        mode_t umask;
        mode_t dataMode;
    };
    for (const Case &c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        const UmaskGuard mask(c.umask);
        EXPECT_EQ(newFileMode(), c.dataMode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
        {
            auto store = openStore(path);
            addRecords(store->database(), 10);
        }
        EXPECT_EQ(modeOf(path), c.dataMode);

        const BackupOutcome backup = backupDataFile(path, dir.filePath(QStringLiteral("backup/one.mdb")));
        ASSERT_TRUE(backup.ok) << backup.message.toStdString();
        EXPECT_EQ(modeOf(backup.path), c.dataMode);

        // The user narrows the data file; every copy of it is as narrow, whatever the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        const BackupOutcome narrow = backupDataFile(path, dir.filePath(QStringLiteral("backup/two.mdb")));
        ASSERT_TRUE(narrow.ok);
        EXPECT_EQ(modeOf(narrow.path), 0600u);
        // The restore brings back the wider first backup, yet the test expects both the safety
        // copy and the restored file to keep the data file's 0600.
        const RestoreOutcome restored = restoreDataFile(path, backup.path, QDateTime::currentDateTime());
        ASSERT_TRUE(restored.ok) << restored.message.toStdString();
        EXPECT_EQ(modeOf(restored.safetyBackup), 0600u);
        EXPECT_EQ(modeOf(path), 0600u);
    }
}

TEST(Backup, InAFolderOthersMayWriteNeitherFollowsALinkNorWritesIntoAFileMadeInAdvance)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    {
        auto store = openStore(path);
        addRecords(store->database(), 500);
    }
    // The data file is narrowed to its owner, so 0600 is the mode a backup of it must have.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // World-writable with the sticky bit, so other users may create entries in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("victim");
    }
    const QByteArray liveBefore = liveBytes(path);

    // Another user lays links to the live file and to a file of the victim's under every name a
    // temporary file of this process might be guessed to have, and a world-writable file of their
    // own, of which they keep a second name, at the target.
    const QString target = shared + QStringLiteral("/q.mdb");
    // The names follow .q.mdb.<pid>-<serial>.part for serials 1 to 8. Odd serials link to the live
    // file and even serials to victim.txt, so a backup that opened any of these names would write
    // into one of those files.
    for (int serial = 1; serial <= 8; ++serial) {
        const QString guessed = QStringLiteral("%1/.q.mdb.%2-%3.part").arg(shared).arg(::getpid()).arg(serial);
        ASSERT_TRUE(QFile::link(serial % 2 ? path : victim, guessed));
    }
    // A file made 0666 sits at the target, with a second hard link kept. If the backup wrote into
    // the existing file instead of replacing it, the data would appear under kept.
    const QString planted = target;
    {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);
    const QString kept = shared + QStringLiteral("/attacker-keeps");
    ASSERT_EQ(::link(QFile::encodeName(planted).constData(), QFile::encodeName(kept).constData()), 0);
    // Run as root, the planted file and links are handed to another owner, so they belong to
    // someone other than the process making the backup.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        for (int serial = 1; serial <= 8; ++serial)
            ::lchown(QFile::encodeName(QStringLiteral("%1/.q.mdb.%2-%3.part").arg(shared).arg(::getpid()).arg(serial)).constData(),
                     65534, 65534);
    }

    const BackupOutcome outcome = backupDataFile(path, target);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    // Replacing the target rather than writing through it leaves kept empty, victim.txt unchanged
    // and the live file and its log untouched. The target itself must be a regular 0600 file with
    // all 500 records.
    EXPECT_EQ(fileBytes(kept).size(), 0) << "the planted file received the data";
    EXPECT_EQ(fileBytes(victim), QByteArray("victim"));
    EXPECT_EQ(liveBytes(path), liveBefore);
    EXPECT_FALSE(isLink(target));
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(recordCount(target), 500);

    // A link at the target itself is replaced, never written through.
    const QString linked = shared + QStringLiteral("/linked.mdb");
    ASSERT_TRUE(QFile::link(path, linked));
    // The link points at the live file itself, so writing through it would change liveBefore.
    const BackupOutcome throughLink = backupDataFile(path, linked);
    ASSERT_TRUE(throughLink.ok) << throughLink.message.toStdString();
    EXPECT_FALSE(isLink(linked));
    EXPECT_EQ(liveBytes(path), liveBefore);
    EXPECT_TRUE(checkDataFile(path, CheckDepth::Full).ok);
    // No temporary file is left behind by ours.
    EXPECT_EQ(QDir(shared).entryList({QStringLiteral(".q.mdb.*")}, QDir::Files | QDir::Hidden | QDir::System).size(), 8);
}

// The save probe, given the live file and a stop path, prints one line per save, and lines
// starting with "failed" are saves it could not make. Every other line is a confirmed save. Its 班次
// value must later be found in a 探针保存 record, either in the live file or in a before-restore copy
// in the backup folder.
TEST(Restore, ASecondProcessSavingDuringTheRestoreLosesNoSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    {
        auto store = openStore(path);
        // The backup holds 30000 records, and the 100 added after it are what a restore drops.
        addRecords(store->database(), 30000);
        ASSERT_TRUE(backupDataFile(path, saved).ok);
        addRecords(store->database(), 100);
    }
    const QString stop = dir.filePath(QStringLiteral("stop"));
    QProcess writer;
    writer.start(QStringLiteral(QUORIN_SAVE_PROBE_PATH), {path, stop});
    ASSERT_TRUE(writer.waitForStarted(60000));

    QSet<QString> confirmed;
    QByteArray pending;
    // Output is buffered across reads and only complete lines are taken, so a line split between
    // two reads is counted once.
    const auto readConfirmed = [&] {
        pending += writer.readAllStandardOutput();
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (!line.startsWith(QStringLiteral("failed")))
                confirmed.insert(line);
        }
    };
    // The loop stops if the writer exits, so a dead writer shows as a failed assertion instead of
    // an endless wait.
    const auto waitForSaves = [&](qsizetype count) {
        while (confirmed.size() < count && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(60000);
            readConfirmed();
        }
    };
    waitForSaves(20);
    ASSERT_GE(confirmed.size(), 20);

    RestoreOutcome outcome;
    // Each round passes a time one second later and then waits for 20 more confirmed saves, so the
    // writer keeps saving across every restore.
    for (int round = 0; round < 3; ++round) {
        // Several restores, each against a writer that never pauses.
        outcome = restoreDataFile(path, saved, QDateTime::currentDateTime().addSecs(round));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        readConfirmed();
        const qsizetype before = confirmed.size();
        waitForSaves(before + 20);
    }
    // Creating the file at the stop path handed to the writer precedes waiting for it to finish.
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(writer.waitForFinished(120000));
    readConfirmed();
    ASSERT_EQ(writer.exitCode(), 0);

    const QString probeSaves = QStringLiteral("select 班次 from 故障登记表 where 故障名称 = '探针保存'");
    QSet<QString> found;
    for (const QString &save : column(path, probeSaves))
        found.insert(save);
    for (const QString &copy : QDir(backupFolderFor(path)).entryList({QStringLiteral("before-restore-*.mdb")}, QDir::Files)) {
        for (const QString &save : column(backupFolderFor(path) + u'/' + copy, probeSaves))
            found.insert(save);
    }
    QStringList lost;
    for (const QString &save : confirmed) {
        if (!found.contains(save))
            lost << save;
    }
    EXPECT_TRUE(lost.isEmpty()) << "confirmed saves lost: " << lost.join(u' ').toStdString() << " of " << confirmed.size();
    // Saves after the last restore went into the restored data.
    EXPECT_GT(column(path, probeSaves).size(), 0);
    // Beyond the probe saves, only the 30000 restored records may remain, so the 100 added after
    // the backup must be gone.
    EXPECT_EQ(recordCount(path) - column(path, probeSaves).size(), 30000);
}

// Each case alters a copy of a sound backup and then restores it. A refused case must name its
// cause and leave the live file and its log byte-for-byte unchanged. An accepted case must restore
// the 40 records and pass a full check.
TEST(Restore, ForeignFilesAreRefusedNamingWhyAndAnotherPageSizeIsRestored)
{
    struct Case {
        const char *name;
        QStringList alterations; // run on a sound backup before it is restored
        bool accepted;
        QString named;           // in the refusal, or empty
    };
    const std::vector<Case> cases = {
        {"future version", {QStringLiteral("PRAGMA user_version = 99")}, false, QStringLiteral("数据格式 99")},
        {"unfillable column",
         {QStringLiteral("ALTER TABLE 故障登记表 ADD COLUMN 审核人 TEXT NOT NULL DEFAULT 'x'"),
          QStringLiteral("CREATE TABLE 新表 (键 INTEGER PRIMARY KEY, 值 TEXT NOT NULL)"),
          QStringLiteral("DROP TABLE 设备信息表"),
          QStringLiteral("CREATE TABLE 设备信息表 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 设备编号 TEXT NOT NULL, "
                         "设备名称 TEXT NOT NULL, 车间 TEXT NOT NULL)")},
         false, QStringLiteral("设备信息表有本版本无法填写的列 车间")},
        {"a date that is not ISO in a table made elsewhere",
         {QStringLiteral("ALTER TABLE 故障登记表 RENAME TO 旧表"),
          QStringLiteral("CREATE TABLE 故障登记表 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT NOT NULL, 班次 TEXT, "
                         "设备编号 TEXT, 故障名称 TEXT, 故障时间 REAL, 故障次数 INTEGER)"),
          QStringLiteral("INSERT INTO 故障登记表 SELECT * FROM 旧表"), QStringLiteral("DROP TABLE 旧表"),
          QStringLiteral("UPDATE 故障登记表 SET 日期 = '3/15/2021' WHERE 序号 IN (12, 30)")},
         false, QStringLiteral("故障登记表序号 12 的日期“3/15/2021”不是yyyy-MM-dd格式的日期")},
        {"extra columns and tables are taken over",
         {QStringLiteral("ALTER TABLE 故障登记表 ADD COLUMN 备注 TEXT"),
          QStringLiteral("UPDATE 故障登记表 SET 备注 = 'kept'"),
          QStringLiteral("CREATE TABLE 新表 (键 INTEGER PRIMARY KEY, 值 TEXT NOT NULL)"),
          QStringLiteral("INSERT INTO 新表 (值) VALUES ('one')")},
         true, QString()},
        {"another page size", {QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("PRAGMA page_size = 1024"),
                               QStringLiteral("VACUUM")},
         true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
        const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
        {
            auto store = openStore(path);
            addRecords(store->database(), 40);
            ASSERT_TRUE(backupDataFile(path, saved).ok);
            addRecords(store->database(), 5);
        }
        {
            auto other = openStore(saved);
            for (const QString &statement : c.alterations) {
                QSqlQuery query(other->database());
                ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << query.lastError().text().toStdString();
            }
        }
        const QByteArray before = liveBytes(path);
        const RestoreOutcome outcome = restoreDataFile(path, saved, QDateTime::currentDateTime());
        EXPECT_EQ(outcome.ok, c.accepted) << outcome.message.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(outcome.refused);
            EXPECT_TRUE(outcome.message.contains(c.named)) << outcome.message.toStdString();
            EXPECT_EQ(liveBytes(path), before);
            continue;
        }
        EXPECT_EQ(recordCount(path), 40);
        EXPECT_TRUE(checkDataFile(path, CheckDepth::Full).ok);
        // Both the unfillable-column case and the extra-columns case have four alterations. The
        // unfillable case was refused and skipped above, so only the extra-columns case reaches
        // this check.
        if (c.alterations.size() == 4) {
            EXPECT_EQ(column(path, QStringLiteral("select distinct 备注 from 故障登记表")), QStringList{QStringLiteral("kept")});
            EXPECT_EQ(column(path, QStringLiteral("select 值 from 新表")), QStringList{QStringLiteral("one")});
        }
        // The restored data takes new records with numbers never given out before.
        auto store = openStore(path);
        // addRecords asserts on each insert, so an insert that fails after the restore shows up
        // here.
        addRecords(store->database(), 1);
    }
}
