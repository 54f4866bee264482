/*
 * Plays two workstations against a PostgreSQL test database. The application connection holds an
 * open transaction while onSecondWorkstation opens a second store on a worker thread and starts a
 * save, import or deletion that must block on it. someoneWaitsForALock, polled on a third observer
 * connection, shows the other side is really waiting before the first commits, so the waiting path
 * is exercised rather than a lucky ordering. The checks cover colliding new names being stored
 * once, deletions and entries interleaving without stray records, and a dropped connection
 * reconnecting.
 */
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"
#include "entry/FaultEntry.h"
#include "entry/LogImport.h"
#include "masterdata/EquipmentDeletion.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>
#include <future>
#include <thread>

namespace quorin {
namespace {

using db::Engine;
using test::TestDatabase;

// Two workstations: the test's own connection is one, a second thread with a connection of its
// own is the other (a Qt connection belongs to the thread that opened it).
template<typename Result>
std::future<Result> onSecondWorkstation(const QString &url, std::function<Result(const QSqlDatabase &)> work)
{
    // std::launch::async forces a new thread, and the store is opened and used inside it because a
    // connection belongs to its opening thread. If opening fails, a failure is recorded and a
    // default Result is returned so get() still returns.
    return std::async(std::launch::async, [url, work] {
        QString error;
        auto store = db::DataStore::open(url, db::DataStore::OpenMode::ExistingOnly, error);
        EXPECT_TRUE(store) << error.toStdString();
        if (!store)
            return Result{};
        return work(store->database());
    });
}

// Returns the first column of the first row as an integer, or -1 after a recorded failure when no
// rows came back.
qint64 number(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {})
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(database, sql, values, message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}

bool execute(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {})
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(database, sql, values, message);
    EXPECT_TRUE(outcome.ok) << sql.toStdString() << ": " << message.toStdString();
    return outcome.ok;
}

// Waits until some session of the database waits for a lock (the second workstation got there).
bool someoneWaitsForALock(const QSqlDatabase &observer)
{
    // Polls up to 200 times at 50 ms, about ten seconds, counting sessions of this database whose
    // wait event type is Lock. false means the other side never blocked.
    for (int i = 0; i < 200; ++i) {
        if (number(observer, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                            "and wait_event_type = 'Lock'"))
            > 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

entry::FaultEntryInput input(const QString &equipment, const QString &faultName)
{
    // Every entry shares one date, shift, time "0.5" and count "1" as typed text; only the
    // equipment and fault name vary.
    return {QDate(2024, 5, 6), QStringLiteral("夜班"), equipment, faultName, QStringLiteral("0.5"), QStringLiteral("1")};
}

class ServerConcurrencyTest : public ::testing::Test {
protected:
    // Declared before observer, so it is built first and outlives it; observer opens
    // fixture.path().
    TestDatabase fixture{Engine::PostgreSQL};
    std::unique_ptr<db::DataStore> observer;

    void SetUp() override
    {
        ASSERT_TRUE(db::applicationDatabase().isValid()) << db::applicationOpenError().toStdString();
        QString error;
        observer = db::DataStore::open(fixture.path(), db::DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(observer) << error.toStdString();
    }
};

TEST_F(ServerConcurrencyTest, TwoWorkstationsAddingTheSameNewFaultNameBothSucceedAndTheCatalogueHoldsItOnce)
{
    const QSqlDatabase mine = db::applicationDatabase();
    // This workstation has added the name and not yet committed when the other one saves it too.
    db::Transaction transaction(mine);
    QString message;
    ASSERT_TRUE(transaction.begin(message)) << message.toStdString();
    // The uncommitted catalogue row makes the other workstation's save of "GEAR 打齿", differing
    // only in case, wait. After the commit it must save without growing the catalogue. The single
    // expected catalogue row shows the two spellings count as one name.
    ASSERT_TRUE(execute(mine, QStringLiteral("insert into 故障字段表 (故障字段) values (?) on conflict do nothing"),
                        {QStringLiteral("Gear 打齿")}));
    ASSERT_TRUE(execute(mine, QStringLiteral("insert into 故障登记表 (日期, 设备编号, 故障名称, 故障时间, 故障次数) values (?, ?, ?, ?, ?)"),
                        {QStringLiteral("2024-05-06"), QStringLiteral("A001"), QStringLiteral("Gear 打齿"), 1.0, 1}));
    auto other = onSecondWorkstation<entry::SaveResult>(fixture.path(), [](const QSqlDatabase &database) {
        return entry::saveFaultEntry(database, input(QStringLiteral("B002"), QStringLiteral("GEAR 打齿")));
    });
    // Commit only once the other side is seen waiting; committing earlier would test only the
    // sequential path.
    ASSERT_TRUE(someoneWaitsForALock(observer->database()));
    ASSERT_TRUE(transaction.commit(message)) << message.toStdString();
    const entry::SaveResult saved = other.get();
    EXPECT_EQ(saved.outcome, entry::SaveOutcome::Saved) << saved.message.toStdString();
    EXPECT_FALSE(saved.catalogueGrew);
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 1);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 2);
}

TEST_F(ServerConcurrencyTest, AnImportAddingANameAnotherWorkstationAddsMeanwhileStillImportsWhole)
{
    const QSqlDatabase mine = db::applicationDatabase();
    // This workstation has added the fault type and the equipment and not yet committed when the
    // other one imports a log that names both.
    db::Transaction transaction(mine);
    QString message;
    ASSERT_TRUE(transaction.begin(message)) << message.toStdString();
    ASSERT_TRUE(execute(mine, QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("Gear 打齿")}));
    ASSERT_TRUE(execute(mine, QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"),
                        {QStringLiteral("C003"), QStringLiteral("冲床")}));
    // The log names c003 in lower case and the fault in two spellings. UnregisteredEquipment::Add
    // would add missing equipment, but after waiting the import finds both rows committed here. It
    // adds neither and writes both records.
    auto other = onSecondWorkstation<entry::ImportResult>(fixture.path(), [](const QSqlDatabase &database) {
        const entry::ImportPlan plan = entry::parseFaultLog(
            QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n2024-05-06,白班,c003,GEAR 打齿,1,1\n"
                           "2024-05-07,白班,C003,Gear 打齿,2,1\n")
                .toUtf8());
        return entry::writeImport(database, plan, entry::UnregisteredEquipment::Add);
    });
    ASSERT_TRUE(someoneWaitsForALock(observer->database()));
    ASSERT_TRUE(transaction.commit(message)) << message.toStdString();
    const entry::ImportResult imported = other.get();
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    EXPECT_EQ(imported.recordsWritten, 2);
    EXPECT_EQ(imported.faultTypesAdded, 0);
    EXPECT_EQ(imported.equipmentAdded, 0);
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 1);
    EXPECT_EQ(fixture.count(QStringLiteral("设备信息表")), 1);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 2);
}

TEST_F(ServerConcurrencyTest, TwoWorkstationsEnteringAtTheSameTimeAreAllSeen)
{
    constexpr int kEach = 25;
    // Both threads save the same 25 new names in the same order with different equipment, so every
    // name's first insert races. All 50 saves must succeed, leaving exactly 25 names.
    auto runEntries = [](const QString &equipment) {
        return [equipment](const QSqlDatabase &database) {
            int saved = 0;
            for (int i = 0; i < kEach; ++i) {
                // The same new names on both sides, in the same order: they collide on purpose.
                const entry::SaveResult result =
                    entry::saveFaultEntry(database, input(equipment, QStringLiteral("故障%1").arg(i)));
                EXPECT_EQ(result.outcome, entry::SaveOutcome::Saved) << result.message.toStdString();
                saved += result.outcome == entry::SaveOutcome::Saved ? 1 : 0;
            }
            return saved;
        };
    };
    auto first = onSecondWorkstation<int>(fixture.path(), runEntries(QStringLiteral("A001")));
    auto second = onSecondWorkstation<int>(fixture.path(), runEntries(QStringLiteral("B002")));
    EXPECT_EQ(first.get(), kEach);
    EXPECT_EQ(second.get(), kEach);
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), kEach);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 2 * kEach);
}

TEST_F(ServerConcurrencyTest, ADeletionWaitingForAnEntryTakesTheNewRecordWithIt)
{
    fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    fixture.addRecord(QDate(2024, 1, 1), QStringLiteral("A001"), QStringLiteral("x"), 1);
    // The target is looked up before the concurrent entry, so it reflects only what existed then.
    const masterdata::EquipmentToDelete target = masterdata::findEquipmentToDelete(QStringLiteral("A001"));
    ASSERT_EQ(target.status, masterdata::LookupStatus::Found);

    // An entry on this workstation is half-way: the equipment row locked as the entry locks it, the
    // record inserted, not yet committed.
    const QSqlDatabase mine = db::applicationDatabase();
    db::Transaction transaction(mine);
    QString message;
    ASSERT_TRUE(transaction.begin(message)) << message.toStdString();
    // "for share" takes the row lock an entry takes. Looking up "a001" finds the row stored as
    // "A001", and the count of 1 shows a row was locked.
    ASSERT_EQ(number(mine, QStringLiteral("select count(*) from (select 序号 from 设备信息表 where 设备编号 = ? for share) as 锁"),
                     {QStringLiteral("a001")}),
              1);
    ASSERT_TRUE(execute(mine, QStringLiteral("insert into 故障登记表 (日期, 设备编号, 故障名称, 故障时间, 故障次数) values (?, ?, ?, ?, ?)"),
                        {QStringLiteral("2024-05-06"), QStringLiteral("a001"), QStringLiteral("x"), 1.0, 1}));
    auto deletion = onSecondWorkstation<masterdata::CascadeResult>(
        fixture.path(), [target](const QSqlDatabase &database) { return masterdata::deleteEquipment(database, target); });
    ASSERT_TRUE(someoneWaitsForALock(observer->database()));
    ASSERT_TRUE(transaction.commit(message)) << message.toStdString();
    const masterdata::CascadeResult deleted = deletion.get();
    ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
    // The deletion waited on the shared lock, then counted both the old record and the one
    // committed meanwhile, leaving the table empty.
    EXPECT_EQ(deleted.faultRecords, 2);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 0);
}

TEST_F(ServerConcurrencyTest, AnEntryWaitingForADeletionIsRefusedAndLeavesNoRecordBehind)
{
    const qint64 id = fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    fixture.addFaultType(QStringLiteral("x"));
    // The deletion on this workstation has removed the equipment row and not yet its records.
    const QSqlDatabase mine = db::applicationDatabase();
    db::Transaction transaction(mine);
    QString message;
    ASSERT_TRUE(transaction.begin(message)) << message.toStdString();
    // The equipment row is gone but its records are not, and the row lock is held. Records are
    // deleted only after the entry is seen waiting. The entry then finds the equipment deleted,
    // fails with "已被删除" and leaves no record.
    ASSERT_TRUE(execute(mine, QStringLiteral("delete from 设备信息表 where 序号 = ?"), {id}));
    auto entry = onSecondWorkstation<entry::SaveResult>(fixture.path(), [](const QSqlDatabase &database) {
        return entry::saveFaultEntry(database, input(QStringLiteral("A001"), QStringLiteral("x")));
    });
    ASSERT_TRUE(someoneWaitsForALock(observer->database()));
    ASSERT_TRUE(execute(mine, QStringLiteral("delete from 故障登记表 where 设备编号 = ?"), {QStringLiteral("A001")}));
    ASSERT_TRUE(transaction.commit(message)) << message.toStdString();
    const entry::SaveResult saved = entry.get();
    EXPECT_EQ(saved.outcome, entry::SaveOutcome::Failed);
    EXPECT_TRUE(saved.message.contains(QStringLiteral("已被删除"))) << saved.message.toStdString();
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 0);
}

TEST_F(ServerConcurrencyTest, ALostConnectionSaysQueryErrorAndTheNextActionReconnects)
{
    // The observer ends the application connection's server process with pg_terminate_backend. It
    // then polls up to 200 times at 20 ms until pg_stat_activity no longer lists that process.
    const qint64 pid = number(db::applicationDatabase(), QStringLiteral("select pg_backend_pid()"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(execute(observer->database(), QStringLiteral("select pg_terminate_backend(?)"), {pid}));
    // The server ends the session a moment later.
    for (int i = 0; i < 200 && number(observer->database(), QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid}) > 0; ++i)
        QThread::msleep(20);
    QString message;
    // The first query on the dead connection fails with a message isErrorMessage recognises. The
    // next call succeeds on a new server process, as the changed pid shows.
    const db::SqlOutcome lost = db::ExecuteSql(QStringLiteral("select count(*) from 故障登记表"), {}, message);
    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(db::isErrorMessage(message)) << message.toStdString();
    const db::SqlOutcome again = db::ExecuteSql(QStringLiteral("select count(*) from 故障登记表"), {}, message);
    EXPECT_TRUE(again.ok) << message.toStdString();
    EXPECT_NE(number(db::applicationDatabase(), QStringLiteral("select pg_backend_pid()")), pid);
}

} // namespace
} // namespace quorin
