/*
 * Exercises backing up, checking, restoring and rotating the data file, and how the journal mode
 * is chosen by file-system type. The helpers open stores through DataStore::open, insert fault
 * rows in one transaction, read single values, and compare raw bytes of a file and its WAL.
 * corruptCopy makes a valid backup and then overwrites its middle pages, so the file still opens
 * but a check fails. ProbeGuard installs a fixed file-system type through setFileSystemTypeProbe
 * and puts the earlier probe back when it goes out of scope. Several byte offsets assume 4096-byte
 * pages.
 */
#include "db/Backup.h"
#include "db/BackupRotation.h"
#include "db/DataStore.h"
#include "db/NetworkShare.h"
#include "db/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorin::db;

namespace {

// A failed open is recorded as a non-fatal expectation carrying the error text, and the null
// pointer is returned as is.
std::unique_ptr<DataStore> openStore(const QString &path)
{
    QString error;
    auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
    EXPECT_TRUE(store) << error.toStdString();
    return store;
}

// Inserts count rows named 故障from up to 故障(from+count-1); for example, from 100 and count 50 give
// 故障100..故障149. An ASSERT here ends only this helper, not the calling test.
void addRecords(const QSqlDatabase &database, int from, int count, const QString &equipment = QStringLiteral("A001"))
{
    QSqlQuery query(database);
    // An explicit transaction makes the whole batch one commit instead of one commit per row.
    ASSERT_TRUE(query.exec(QStringLiteral("begin")));
    query.prepare(QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                 "values ('2024-01-01', '白班', ?, ?, 1.5, 1)"));
    for (int i = from; i < from + count; ++i) {
        query.addBindValue(equipment);
        query.addBindValue(QStringLiteral("故障%1").arg(i));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    ASSERT_TRUE(QSqlQuery(database).exec(QStringLiteral("commit")));
}

// Returns -1 when the statement fails or yields no row, so an expected count that comes back as -1
// means the query itself failed.
qint64 scalar(const QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Returns -1 when the store cannot be opened. The store closes when it goes out of scope, before
// the count is compared.
qint64 recordCount(const QString &path)
{
    auto store = openStore(path);
    return store ? scalar(store->database(), QStringLiteral("select count(*) from 故障登记表")) : -1;
}

// A missing or unreadable file gives an empty array, so two missing files compare as equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The live file's bytes with its WAL: what "unchanged" means for a data file.
QByteArray liveBytes(const QString &path)
{
    // A missing WAL adds nothing after the separator, so a file without a WAL compares as its own
    // bytes plus "|".
    return fileBytes(path) + "|" + fileBytes(path + QStringLiteral("-wal"));
}

// A Quorin file whose inner pages are overwritten: it still opens, the check finds the damage.
QString corruptCopy(const QString &source, const QString &target)
{
    // Backing up first makes the target a complete copy before any bytes are damaged.
    EXPECT_TRUE(backupDataFile(source, target).ok);
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // The write covers byte 8192 up to one page before the end. With a size of 10 pages, 7 pages
    // are overwritten, and pages 0, 1 and 9 keep their bytes. That leaves the header page
    // readable.
    EXPECT_GT(size, 4 * 4096);
    file.seek(2 * 4096);
    file.write(QByteArray(int(size - 3 * 4096), '\x5A'));
    return target;
}

// Makes every path report one file-system type for as long as the guard lives.
class ProbeGuard {
public:
    explicit ProbeGuard(qint64 type)
    {
        // The probe ignores its path argument. The probe it replaces is kept so the destructor can
        // reinstall it.
        m_previous = setFileSystemTypeProbe([type](const QString &) { return std::optional<qint64>(type); });
    }
    ~ProbeGuard() { setFileSystemTypeProbe(m_previous); }

private:
    FileSystemTypeProbe m_previous;
};

// File-system type values the probe reports; the NetworkShare cases show which of them lead to WAL
// and which to delete journaling.
constexpr qint64 kExt4 = 0xEF53;
constexpr qint64 kNfs = 0x6969;
constexpr qint64 kCifs = 0xFF534D42;

} // namespace

// A second connection keeps inserting while the backup runs. Every row whose 序号 is at most the
// last id seen before the backup started must be in the copy.
TEST(Backup, TakenWhileAnotherConnectionWritesHoldsEveryEarlierCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    auto store = openStore(path);
    addRecords(store->database(), 0, 3000);

    // Both flags are shared with the writer thread, so they are atomics.
    std::atomic<bool> stop{false};
    std::atomic<qint64> committed{0};
    std::thread writer([&] {
        // Qt SQL connections belong to the thread that created them, so the writer opens its own
        // store.
        auto own = openStore(path);
        QSqlQuery insert(own->database());
        insert.prepare(QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                      "values ('2024-02-01', '夜班', 'W1', '写入中', 2, 1)"));
        while (!stop) {
            if (insert.exec())
                committed = insert.lastInsertId().toLongLong(); // each statement commits on its own
        }
    });
    QElapsedTimer waited; // a generous limit: a writer that stalls fails the test instead of hanging it
    waited.start();
    // 3000 rows are seeded first, so an id of 3200 means the writer has committed at least a
    // couple of hundred rows of its own.
    while (committed < 3200 && waited.elapsed() < 120000)
        std::this_thread::yield();
    if (committed < 3200) {
        stop = true;
        writer.join();
        FAIL() << "the writer committed " << committed << " rows in two minutes";
    }

    // Read before the backup starts. If it is 3412, the copy must hold 3412 rows with 序号 ≤ 3412.
    const qint64 committedBefore = committed;
    const QString target = dir.filePath(QStringLiteral("copy.mdb"));
    const BackupOutcome outcome = backupDataFile(path, target);
    // The writer is stopped only after the backup returns, so writes go on for the whole copy.
    stop = true;
    writer.join();

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(checkDataFile(target, CheckDepth::Full).ok);
    auto copy = openStore(target);
    EXPECT_EQ(scalar(copy->database(), QStringLiteral("select count(*) from 故障登记表 where 序号 <= %1").arg(committedBefore)),
              committedBefore);
    // A single file: no journal left beside it, and no temporary file either.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(), 0);
}

// A store whose fault table has been dropped counts as foreign. The backup must fail and leave
// neither the target nor a hidden part file.
TEST(Backup, RefusesToFinishACopyThatIsNotOurs)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
    {
        auto store = openStore(foreign);
        QSqlQuery(store->database()).exec(QStringLiteral("drop table 故障登记表"));
    }
    const QString target = dir.filePath(QStringLiteral("copy.mdb"));
    const BackupOutcome outcome = backupDataFile(foreign, target);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*.part*")}, QDir::Files | QDir::Hidden).size(), 0);
}

// The backup folder is "backup" beside the data file's folder: /opt/q/data/data.mdb gives
// /opt/q/backup. Names carry yyyyMMdd-hhmmss, and only auto- names parse back to a time.
TEST(Backup, FolderAndNames)
{
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 1));
    EXPECT_EQ(backupFolderFor(QStringLiteral("/opt/q/data/data.mdb")), QStringLiteral("/opt/q/backup"));
    EXPECT_EQ(backupFolderFor(QStringLiteral("/tmp/big.mdb")), QStringLiteral("/tmp/backup"));
    EXPECT_EQ(manualBackupName(when), QStringLiteral("data-20240309-070501.mdb"));
    EXPECT_EQ(automaticBackupName(when), QStringLiteral("auto-20240309-070501.mdb"));
    EXPECT_EQ(automaticBackupTime(QStringLiteral("auto-20240309-070501.mdb")), when);
    EXPECT_FALSE(automaticBackupTime(QStringLiteral("data-20240309-070501.mdb")).isValid());
}

// Each bad source, including the live file itself, must be refused before anything is written.
// That is why the backup folder is still absent at the end.
TEST(Restore, RefusesForeignAndCorruptFilesLeavingTheDataUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    auto store = openStore(path);
    addRecords(store->database(), 0, 2000);

    const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
    {
        auto other = openStore(foreign);
        // This foreign file lacks 设备信息表 rather than the fault table, a different table from the
        // backup refusal test.
        QSqlQuery(other->database()).exec(QStringLiteral("drop table 设备信息表"));
    }
    const QString text = dir.filePath(QStringLiteral("notes.mdb"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Plain CSV text under an .mdb name, so the extension alone cannot make it acceptable.
        file.write("日期,班次\n2024-01-01,白班\n");
    }
    const QString corrupt = corruptCopy(path, dir.filePath(QStringLiteral("corrupt.mdb")));

    const QByteArray before = liveBytes(path);
    for (const QString &from : {foreign, text, corrupt, dir.filePath(QStringLiteral("missing.mdb")), path}) {
        SCOPED_TRACE(from.toStdString());
        const RestoreOutcome outcome = restoreDataFile(path, from, QDateTime::currentDateTime());
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.refused);
        EXPECT_TRUE(outcome.message.endsWith(QStringLiteral("当前数据未改变")));
        EXPECT_EQ(liveBytes(path), before);
    }
    EXPECT_FALSE(QFileInfo::exists(backupFolderFor(path))); // nothing was even backed up
}

// saved holds 100 rows, and the live file then gets 50 more (B002), giving 150. After the restore
// the live file has 100 rows. The before-restore copy, named with the restore time, keeps the 150.
TEST(Restore, ReplacesTheDataAndKeepsWhatItReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    {
        auto store = openStore(path);
        addRecords(store->database(), 0, 100);
        ASSERT_TRUE(backupDataFile(path, saved).ok);
        addRecords(store->database(), 100, 50, QStringLiteral("B002"));
    }
    const QDateTime when(QDate(2024, 5, 6), QTime(8, 0, 0));
    const RestoreOutcome outcome = restoreDataFile(path, saved, when);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.safetyBackup, backupFolderFor(path) + QStringLiteral("/before-restore-20240506-080000.mdb"));
    EXPECT_EQ(recordCount(path), 100);
    EXPECT_EQ(recordCount(outcome.safetyBackup), 150);
    // The live file keeps its journal mode (WAL on a local disk).
    auto store = openStore(path);
    QSqlQuery mode(store->database());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString().toLower(), QStringLiteral("wal"));
}

// When the file being replaced is damaged, its bytes are kept unchanged under a -damaged name, and
// the restored file passes a full check.
TEST(Restore, ReplacesADamagedDataFileAndKeepsItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    {
        auto store = openStore(path);
        addRecords(store->database(), 0, 2000);
        ASSERT_TRUE(backupDataFile(path, saved).ok);
    }
    // The live file is removed so the damaged copy takes its place.
    QFile::remove(path);
    corruptCopy(saved, path);
    const QByteArray damaged = fileBytes(path);
    EXPECT_FALSE(checkDataFile(path, CheckDepth::Quick).ok);

    const RestoreOutcome outcome = restoreDataFile(path, saved, QDateTime::currentDateTime());
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.safetyBackup.endsWith(QStringLiteral("-damaged.mdb")));
    EXPECT_EQ(fileBytes(outcome.safetyBackup), damaged);
    EXPECT_TRUE(checkDataFile(path, CheckDepth::Full).ok);
    EXPECT_EQ(recordCount(path), 2000);
}

// The target folders new/data do not exist yet. With no file to replace, no safety copy is made.
TEST(Restore, IntoAMissingDataFileCreatesIt)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    {
        auto store = openStore(dir.filePath(QStringLiteral("old/data/data.mdb")));
        addRecords(store->database(), 0, 25);
    }
    ASSERT_TRUE(backupDataFile(dir.filePath(QStringLiteral("old/data/data.mdb")), saved).ok);
    const QString path = dir.filePath(QStringLiteral("new/data/data.mdb"));
    const RestoreOutcome outcome = restoreDataFile(path, saved, QDateTime::currentDateTime());
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.safetyBackup.isEmpty()); // nothing was replaced
    EXPECT_EQ(recordCount(path), 25);
}

// The damaged auto-20240103 is the newest by name and was also written last, so the manual copy of
// the 2nd must win over both it and the older automatic one. A folder that does not exist gives an
// empty optional.
TEST(Restore, NewestGoodBackupSkipsDamagedOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    {
        auto store = openStore(path);
        addRecords(store->database(), 0, 2000);
    }
    const QString folder = backupFolderFor(path);
    const QString older = folder + QStringLiteral("/auto-20240101-080000.mdb");
    const QString good = folder + QStringLiteral("/data-20240102-080000.mdb");
    ASSERT_TRUE(backupDataFile(path, older).ok);
    ASSERT_TRUE(backupDataFile(path, good).ok);
    corruptCopy(path, folder + QStringLiteral("/auto-20240103-080000.mdb"));
    EXPECT_EQ(newestGoodBackup(folder).value_or(QString()), good);
    EXPECT_FALSE(newestGoodBackup(dir.filePath(QStringLiteral("none"))));
}

TEST(Rotation, KeepsSevenDailyAndFourWeeklyCopies)
{
    struct Case {
        const char *name;
        QStringList files;
        QStringList removed;
    };
    // 2024-01-01 is a Monday; ISO weeks run Monday to Sunday.
    QStringList thirtyDays;
    // The thirty days run from Monday 1 January, so the weeks are 1–7, 8–14, 15–21, 22–28 and
    // 29–30.
    for (int day = 1; day <= 30; ++day)
        thirtyDays << QStringLiteral("auto-202401%1-090000.mdb").arg(day, 2, 10, QLatin1Char('0'));
    // Kept: 24..30 (daily), plus the newest of weeks 2 (14th) and 3 (21st); 4 and 5 are daily already.
    QStringList thirtyRemoved = thirtyDays;
    for (const char *kept : {"auto-20240114-090000.mdb", "auto-20240121-090000.mdb"})
        thirtyRemoved.removeAll(QString::fromLatin1(kept));
    // The list is in date order, so dropping the last seven keeps days 24..30 out of the removals.
    // That leaves 1..13, 15..20, 22 and 23 to remove.
    thirtyRemoved = thirtyRemoved.mid(0, thirtyRemoved.size() - 7);

    // In the two-per-day case the seven days 10..16 are all daily copies, and the newest of each
    // week (14 and 16) is among them. Only the 08:00 copy of the 10th goes. In the sparse case
    // each Friday is its own week; the seven newest are kept, so 1 and 8 December go.
    const Case cases[] = {
        {"fewer than seven", {"auto-20240101-090000.mdb", "auto-20240102-090000.mdb"}, {}},
        {"thirty days in a row", thirtyDays, thirtyRemoved},
        {"two copies on one day: the newer is the day's copy",
         {"auto-20240110-080000.mdb", "auto-20240110-180000.mdb", "auto-20240111-080000.mdb", "auto-20240112-080000.mdb",
          "auto-20240113-080000.mdb", "auto-20240114-080000.mdb", "auto-20240115-080000.mdb", "auto-20240116-080000.mdb"},
         {"auto-20240110-080000.mdb"}},
        {"sparse weeks keep the four newest weeks",
         {"auto-20231201-090000.mdb", "auto-20231208-090000.mdb", "auto-20231215-090000.mdb",
          "auto-20231222-090000.mdb", "auto-20231229-090000.mdb", "auto-20240105-090000.mdb",
          "auto-20240112-090000.mdb", "auto-20240119-090000.mdb", "auto-20240126-090000.mdb"},
         {"auto-20231201-090000.mdb", "auto-20231208-090000.mdb"}},
        {"hand-made copies are never removed",
         {"data-20200101-090000.mdb", "before-restore-20200101-090000.mdb", "notes.txt"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(automaticBackupsToRemove(c.files), c.removed);
    }
}

TEST(Rotation, AutomaticBackupRunsOncePerDayAndRotates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    // The returned store is dropped at once; the call only needs the data file to exist before it
    // is copied.
    openStore(path);
    const QString folder = backupFolderFor(path);
    QDir().mkpath(folder);
    // Plain file copies named auto-20240101 to auto-20240109 stand as earlier automatic backups.
    for (int day = 1; day <= 9; ++day) // nine earlier days, one a day
        QFile::copy(path, folder + QStringLiteral("/auto-202401%1-090000.mdb").arg(day, 2, 10, QLatin1Char('0')));

    const QDateTime now(QDate(2024, 1, 10), QTime(8, 30, 0));
    const AutomaticBackupOutcome first = runAutomaticBackup(path, now);
    EXPECT_EQ(first.status, AutomaticBackupOutcome::Status::Done) << first.message.toStdString();
    EXPECT_EQ(first.message, QStringLiteral("已自动备份"));
    EXPECT_TRUE(checkDataFile(folder + QStringLiteral("/auto-20240110-083000.mdb"), CheckDepth::Full).ok);
    // Days 4..10 are the daily copies and already hold the newest of both weeks (the 7th, a Sunday,
    // and the 10th): days 1..3 go.
    EXPECT_EQ(first.removed, (QStringList{"auto-20240101-090000.mdb", "auto-20240102-090000.mdb",
                                          "auto-20240103-090000.mdb"}));

    // An hour later is the same day, so nothing runs. Seven auto files remain: the new one plus
    // days 4..9.
    EXPECT_EQ(runAutomaticBackup(path, now.addSecs(3600)).status, AutomaticBackupOutcome::Status::NotDue);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("auto-*.mdb")}, QDir::Files).size(), 7);
}

TEST(NetworkShare, JournalModeFollowsTheFileSystemType)
{
    struct Case {
        const char *name;
        qint64 type;
        const char *mode;
        bool notice;
    };
    const Case cases[] = {
        {"ext4", kExt4, "wal", false},
        {"NFS", kNfs, "delete", true},
        {"CIFS", kCifs, "delete", true},
        {"SMB2", 0xFE534D42, "delete", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own guard and its own temporary folder, so the journal mode is
        // decided afresh for a new file.
        ProbeGuard probe(c.type);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
        auto store = openStore(path);
        QSqlQuery mode(store->database());
        ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
        EXPECT_EQ(mode.value(0).toString().toLower(), QString::fromLatin1(c.mode));
        const std::optional<QString> notice = takeNetworkShareNotice(path);
        EXPECT_EQ(notice.has_value(), c.notice);
        if (c.notice) {
            EXPECT_EQ(*notice, QStringLiteral("数据文件位于网络共享上：多台电脑同时使用时请改用数据库服务器"));
        }
        // The notice is taken on the first call, so a second call for the same path gets nothing.
        EXPECT_FALSE(takeNetworkShareNotice(path)); // said once
    }
}

TEST(NetworkShare, AnExistingWalFileMovedToAShareLeavesWal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    {
        // This guard's scope ends before the NFS guard is made, so the first open sees only the
        // ext4 type.
        ProbeGuard local(kExt4);
        openStore(path);
    }
    ProbeGuard share(kNfs);
    auto store = openStore(path);
    QSqlQuery mode(store->database());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    // Reopening under a share type switches the file out of WAL, and the -wal file is gone
    // afterwards.
    EXPECT_EQ(mode.value(0).toString().toLower(), QStringLiteral("delete"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

// The daily automatic backup checks its copy quickly (pages and records); a backup the user asks
// for checks fully (indexes against their tables too). A data file whose index is out of step with
// its table tells the two apart; a damaged page fails both.
TEST(Backup, TheAutomaticBackupChecksQuicklyAndTheOneAskedForFully)
{
    const struct {
        const char *name;
        bool damagedPage; // else: an index out of step
        bool automaticTaken;
    } cases[] = {
        {"an index out of step with its table", false, true},
        {"a damaged page", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
        {
            auto store = openStore(path);
            addRecords(store->database(), 0, 3000);
        }
        {
            // A raw QSQLITE connection bypasses DataStore so the file can be damaged directly.
            // Leaving WAL mode writes everything into the main file before its bytes are edited.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            raw.setDatabaseName(path);
            ASSERT_TRUE(raw.open());
            QSqlQuery query(raw);
            ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
            if (c.damagedPage) {
                ASSERT_TRUE(query.exec(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = '故障登记表'")) && query.next());
                const qint64 root = query.value(0).toLongLong();
                // The statement and the connection are released before the file is opened and
                // written byte by byte.
                query.finish();
                raw.close();
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Page numbers count from 1, so with 4096-byte pages a root page of 5 starts at
                // byte 16384.
                ASSERT_TRUE(file.seek((root - 1) * 4096 + 8));
                file.write(QByteArray(64, '\xFF')); // the table's root page: its cell pointers
            } else {
                // The index now claims another order than the one its entries were written in.
                ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA writable_schema = ON")));
                ASSERT_TRUE(query.exec(QStringLiteral("UPDATE sqlite_schema SET sql = replace(sql, '(日期, 序号,', '(日期, 序号 DESC,') "
                                                      "WHERE name = '故障登记表_日期_全部'")));
                // Exactly one row, which confirms that the index name and the column text both
                // matched.
                ASSERT_EQ(query.numRowsAffected(), 1);
                query.finish();
                raw.close();
            }
        }
        // The connection object left scope with the block above, so the named connection can be
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        // A quick check passes only in the index case; a damaged page already fails it.
        ASSERT_TRUE(checkDataFile(path, CheckDepth::Quick).ok != c.damagedPage);

        // A manual backup checks fully, so it refuses both kinds of damage and leaves no file
        // behind.
        const BackupOutcome asked = backupDataFile(path, dir.filePath(QStringLiteral("asked.mdb")));
        EXPECT_FALSE(asked.ok);
        EXPECT_TRUE(asked.message.contains(QStringLiteral("数据文件已损坏"))) << asked.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("asked.mdb"))));

        // A fixed time makes the expected copy name auto-20240110-083000.mdb.
        const AutomaticBackupOutcome automatic = runAutomaticBackup(path, QDateTime(QDate(2024, 1, 10), QTime(8, 30)));
        EXPECT_EQ(automatic.status == AutomaticBackupOutcome::Status::Done, c.automaticTaken) << automatic.message.toStdString();
        const QString copy = backupFolderFor(path) + QStringLiteral("/auto-20240110-083000.mdb");
        EXPECT_EQ(QFileInfo::exists(copy), c.automaticTaken);
        if (c.automaticTaken) {
            // Page for page the data file: every record is there.
            EXPECT_TRUE(checkDataFile(copy, CheckDepth::Quick).ok);
            EXPECT_EQ(recordCount(copy), 3000);
        }
    }
}
