/*
 * Tests the backup, restore and startup-check commands as a user would drive them, against a real
 * data file made by TestDatabase. Each test builds a MainWindow after installing RecordingDialogs,
 * so file pickers and confirmations take queued replies and every dialog shown is recorded for the
 * assertions. Commands are reached by triggering menu actions found by object name, and results
 * are checked through the row count, the files left on disk and db::checkDataFile. Startup checks
 * run off the UI thread, so tests wait for them and then deliver posted events to the
 * DataSafetyActions object before asserting. Tests that touch the shared ProgressPanel clear its
 * text at the end.
 */
#include "app/shell/DataSafetyActions.h"
#include "app/shell/MainWindow.h"
#include "app/shell/WindowCatalog.h"
#include "widgets/ProgressPanel.h"

#include "db/Backup.h"
#include "db/BackupRotation.h"
#include "db/DataStore.h"
#include "db/NetworkShare.h"

#include "support/RecordingDialogs.h"
#include "support/RestoreGuard.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::ui;

namespace {

// Counts the rows of the fault table through the application connection, giving -1 when the query
// fails or returns no row, so a broken database never looks like a count.
qint64 records()
{
    QSqlQuery query(db::applicationDatabase());
    return query.exec(QStringLiteral("select count(*) from 故障登记表")) && query.next() ? query.value(0).toLongLong() : -1;
}

// Wraps all inserts in one transaction, so 2000 rows cost a single commit; dates cycle through 300
// days from the start date.
void addRecords(test::TestDatabase &database, int count)
{
    QSqlQuery(database.database()).exec(QStringLiteral("begin"));
    for (int i = 0; i < count; ++i)
        database.addRecord(QDate(2024, 1, 1).addDays(i % 300), QStringLiteral("A001"), QStringLiteral("轴承磨损"), 1.5);
    QSqlQuery(database.database()).exec(QStringLiteral("commit"));
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The target sits one folder above the data file, so the backup has to be written outside the data
// folder.
TEST(DataSafety, BackupCommandWritesACheckedCopyWhereTheUserSays)
{
    test::TestDatabase database;
    addRecords(database, 40);
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    const QString target = QFileInfo(database.path()).absolutePath() + QStringLiteral("/../mine.mdb");
    dialogs->saveReplies << target;
    window.findChild<QAction *>(QStringLiteral("mnu_backup"))->trigger();
    // Two entries are expected: the save dialog, then the message naming where the copy went.
    ASSERT_EQ(dialogs->entries.size(), 2);
    EXPECT_EQ(dialogs->entries.at(0).kind, QStringLiteral("save"));
    EXPECT_EQ(dialogs->entries.at(0).title, QStringLiteral("数据备份"));
    EXPECT_TRUE(dialogs->entries.at(1).text.startsWith(QStringLiteral("已备份到 "))) << dialogs->entries.at(1).text.toStdString();
    EXPECT_TRUE(db::checkDataFile(target, db::CheckDepth::Full).ok);

    dialogs->clear(); // cancelled: nothing is written, nothing said
    window.findChild<QAction *>(QStringLiteral("mnu_backup"))->trigger();
    // Only the save dialog is recorded, and it has no text, so no message follows it.
    EXPECT_EQ(dialogs->texts(), QStringList{QString()});
}

TEST(DataSafety, RestoreRefusesAForeignFileAndOtherwiseClosesWindowsAndReplaces)
{
    test::TestDatabase database;
    addRecords(database, 30);
    // The backup holds 30 rows and 5 more are added afterwards, so a count of 30 shows a restore
    // and 35 shows none.
    const QString folder = QFileInfo(database.path()).absolutePath() + QStringLiteral("/..");
    const QString saved = folder + QStringLiteral("/saved.mdb");
    ASSERT_TRUE(db::backupDataFile(database.path(), saved).ok);
    addRecords(database, 5);
    const QString foreign = folder + QStringLiteral("/notes.mdb");
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a data file");
    }

    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.openChildWindow(QStringLiteral("frmsb"));
    ASSERT_EQ(window.clientArea()->subWindowList().size(), 1);

    dialogs->openReplies << foreign;
    window.findChild<QAction *>(QStringLiteral("mnu_restore"))->trigger();
    EXPECT_EQ(dialogs->entries.last().text, QStringLiteral("不能用此文件恢复: 不是Quorin数据文件\n当前数据未改变"));
    EXPECT_EQ(records(), 35);
    EXPECT_EQ(window.clientArea()->subWindowList().size(), 1); // nothing closed for a refused file

    dialogs->clear();
    dialogs->openReplies << saved;
    dialogs->confirmReplies << false; // the user thinks again
    window.findChild<QAction *>(QStringLiteral("mnu_restore"))->trigger();
    EXPECT_EQ(records(), 35);

    dialogs->clear();
    dialogs->openReplies << saved;
    dialogs->confirmReplies << true;
    window.findChild<QAction *>(QStringLiteral("mnu_restore"))->trigger();
    // Closed sub-windows are removed by deferred deletion, so those events are flushed before the
    // window list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.clientArea()->subWindowList().isEmpty());
    EXPECT_TRUE(dialogs->entries.last().text.startsWith(QStringLiteral("数据已恢复；恢复前的数据已备份到 ")))
        << dialogs->entries.last().text.toStdString();
    EXPECT_EQ(records(), 30);
}

TEST(DataSafety, StartupChecksBackUpOnceADayAndSayWhenDone)
{
    test::TestDatabase database;
    addRecords(database, 10);
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    // The checks run in the background; waiting and then delivering posted events to the actions
    // object runs the report handler on this thread before the assertions.
    window.dataSafety()->startStartupChecks();
    window.dataSafety()->waitForStartupChecks();
    QCoreApplication::sendPostedEvents(window.dataSafety());
    EXPECT_EQ(window.panelText(3), QStringLiteral("已自动备份"));
    const QString folder = db::backupFolderFor(database.path());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("auto-*.mdb")}, QDir::Files).size(), 1);
    EXPECT_TRUE(dialogs->entries.isEmpty());
    ProgressPanel::instance().setText(QString());
}

TEST(DataSafety, AZeroByteDataFileAtStartIsCompletedBeforeItIsChecked)
{
    test::TestDatabase database;
    // The connection is closed and the file removed with its -wal and -shm companions, so nothing
    // but the empty file is left for startup to find.
    db::closeApplicationDatabase();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(database.path() + QLatin1String(suffix));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database.path()).absolutePath()));
    {
        QFile empty(database.path());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(QFileInfo(database.path()).size(), 0);
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.dataSafety()->startStartupChecks();
    window.dataSafety()->waitForStartupChecks();
    QCoreApplication::sendPostedEvents(window.dataSafety());
    for (const auto &entry : dialogs->entries)
        EXPECT_FALSE(entry.text.contains(QStringLiteral("数据文件检查发现错误"))) << entry.text.toStdString();
    EXPECT_TRUE(db::checkDataFile(database.path(), db::CheckDepth::Quick).ok);
    EXPECT_EQ(records(), 0);
    ProgressPanel::instance().setText(QString());
}

TEST(DataSafety, ADamagedFileAtStartOffersTheNewestGoodBackup)
{
    test::TestDatabase database;
    // Many rows make the file span many 4096-byte blocks, so the overwrite below lands on inner
    // pages.
    addRecords(database, 2000);
    const QString good = db::backupFolderFor(database.path()) + QStringLiteral("/data-20240102-080000.mdb");
    ASSERT_TRUE(db::backupDataFile(database.path(), good).ok);
    db::closeApplicationDatabase();
    {
        // Overwrites inner pages: the file still opens, the quick check finds the damage.
        QFile file(database.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(2 * 4096);
        // Writes from offset 8192 up to 4096 bytes before the end: the first two blocks and the
        // last one stay intact.
        file.write(QByteArray(int(file.size() - 3 * 4096), '\x5A'));
        QFile::remove(database.path() + QStringLiteral("-wal"));
        QFile::remove(database.path() + QStringLiteral("-shm"));
    }
    // The damaged bytes are read before the restore so they can be compared with the copy kept
    // beside the backups.
    const QByteArray damaged = fileBytes(database.path());

    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    dialogs->confirmReplies << true;
    // Runs the checks synchronously and hands their result straight to the report, with the queued
    // true accepting the offered backup.
    window.dataSafety()->showStartupReport(db::runStartupChecks(database.path(), QDateTime::currentDateTime()));
    ASSERT_GE(dialogs->entries.size(), 2);
    EXPECT_EQ(dialogs->entries.at(0).kind, QStringLiteral("confirm"));
    EXPECT_TRUE(dialogs->entries.at(0).text.startsWith(QStringLiteral("数据文件检查发现错误：数据文件已损坏")));
    EXPECT_TRUE(dialogs->entries.at(0).text.contains(QDir::toNativeSeparators(good)));
    EXPECT_TRUE(db::checkDataFile(database.path(), db::CheckDepth::Full).ok);
    EXPECT_EQ(records(), 2000);
    // The damaged bytes are kept beside the backups.
    const QStringList kept = QDir(db::backupFolderFor(database.path())).entryList({QStringLiteral("*-damaged.mdb")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(db::backupFolderFor(database.path()) + u'/' + kept.first()), damaged);
}

TEST(DataSafety, ADataFileOnANetworkShareIsToldOnce)
{
    test::TestDatabase database;
    addRecords(database, 3);
    // The file-system probe is replaced for the whole test and the guard puts back the previous
    // probe when it goes out of scope.
    const test::RestoreGuard restoreProbe(
        [previous = db::setFileSystemTypeProbe([](const QString &) { return std::optional<qint64>(0xFF534D42); })] {
            db::setFileSystemTypeProbe(previous);
        }); // CIFS
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    // Two reports on the same window produce a single message, so the network-share warning is not
    // repeated.
    window.dataSafety()->showStartupReport(db::runStartupChecks(database.path(), QDateTime::currentDateTime()));
    window.dataSafety()->showStartupReport(db::runStartupChecks(database.path(), QDateTime::currentDateTime()));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("数据文件位于网络共享上：多台电脑同时使用时请改用数据库服务器")});
    ProgressPanel::instance().setText(QString());
}
