/*
 * Checks the index upgrade of the fault-log table. A SQLite file built with earlier index
 * definitions is opened through DataStore, and its indexes must then match faultLogIndexStatements
 * exactly. A second upgradeIndexes call, a freshly created file, and a connection that refuses
 * writes cover the cases where nothing may change. Statistics queries then show that the data
 * survive and stay readable in every case. The helpers open raw QSQLITE connections under their
 * own names and remove them once the handles are out of scope.
 */
#include "db/DataStore.h"
#include "db/Schema.h"
#include "db/SchemaUpgrade.h"
#include "statistics/StatisticsQueries.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// A data file as an earlier version made it: the same tables, the narrower indexes.
void makeEarlierFile(const QString &path)
{
    // A connection name of its own, so this connection never clashes with the default one or with
    // the store's.
    const QString name = QStringLiteral("earlier-file");
    {
        // The enclosing block ends this handle before removeDatabase; Qt warns that a connection
        // is still in use while a handle remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // One row is inserted: 1.5 hours on 2024-01-02. periodTotals later reads it back as 1
        // record and "1.5" hours.
        for (const char *sql : {
                 "CREATE TABLE 设备信息表 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 设备编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 设备名称 TEXT NOT NULL)",
                 "CREATE TABLE 故障字段表 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 故障字段 TEXT NOT NULL COLLATE NOCASE UNIQUE)",
                 "CREATE TABLE 故障登记表 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT NOT NULL, 班次 TEXT, 设备编号 TEXT COLLATE NOCASE, 故障名称 TEXT COLLATE NOCASE, 故障时间 REAL, 故障次数 INTEGER)",
                 "CREATE INDEX 故障登记表_故障名称_设备编号_日期 ON 故障登记表 (故障名称, 设备编号, 日期, 序号, 故障时间)",
                 "CREATE INDEX 故障登记表_日期 ON 故障登记表 (日期)",
                 "CREATE INDEX 故障登记表_设备编号_日期 ON 故障登记表 (设备编号, 日期)",
                 "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) VALUES ('2024-01-02', '夜班', 'A', 'F', 1.5, 2)",
             }) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList indexesOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // sqlite_schema lists every index. sql IS NOT NULL leaves out SQLite's automatic indexes,
    // which have no SQL text, and ORDER BY name matches the sorted list from currentIndexNames.
    q.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = '故障登记表' "
                          "AND sql IS NOT NULL ORDER BY name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList currentIndexNames()
{
    QStringList names;
    // Names come from the same statements the upgrade runs, so the expected list follows any
    // change to them.
    for (const QString &statement : db::faultLogIndexStatements())
        names << db::indexNameOf(statement);
    names.sort();
    return names;
}

} // namespace

TEST(IndexUpgrade, AnEarlierFileGetsTheCurrentIndexesOnceWhenOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    makeEarlierFile(path);
    QString error;
    // ExistingOnly needs the file to exist already, and opening it is what brings the indexes up
    // to date here.
    auto store = db::DataStore::open(path, db::DataStore::OpenMode::ExistingOnly, error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(indexesOf(store->database()), currentIndexNames());
    // Once: the next look changes nothing.
    const db::IndexUpgrade again = db::upgradeIndexes(store->database());
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.created.isEmpty());
    EXPECT_TRUE(again.dropped.isEmpty());
    // The data are untouched and the statistics read them through the new indexes.
    QString message;
    // The whole of January for shift 所有, which covers the single inserted row.
    const auto totals = statistics::periodTotals(store->database(), {QDate(2024, 1, 1), QDate(2024, 1, 31), QStringLiteral("所有")}, message);
    ASSERT_TRUE(totals) << message.toStdString();
    EXPECT_EQ(totals->records, 1);
    EXPECT_EQ(totals->hours, QStringLiteral("1.5"));
}

TEST(IndexUpgrade, ANewFileHasTheCurrentIndexesAndNothingToUpgrade)
{
    QTemporaryDir dir;
    QString error;
    // A file created by DataStore must already carry the current indexes, leaving the upgrade
    // nothing to create.
    auto store = db::DataStore::open(dir.filePath(QStringLiteral("new.mdb")), db::DataStore::OpenMode::CreateIfMissing, error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(indexesOf(store->database()), currentIndexNames());
    const db::IndexUpgrade upgrade = db::upgradeIndexes(store->database());
    EXPECT_TRUE(upgrade.ok);
    EXPECT_TRUE(upgrade.created.isEmpty());
}

TEST(IndexUpgrade, AFileThatCannotBeWrittenIsLeftWholeAndStillAnswers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readonly.mdb"));
    makeEarlierFile(path);
    const QString name = QStringLiteral("read-only-connection");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // query_only makes SQLite reject every statement that writes, while reads still work.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = ON")); // as a file nobody may write
        const QStringList before = indexesOf(db);
        const db::IndexUpgrade upgrade = db::upgradeIndexes(db);
        EXPECT_FALSE(upgrade.ok);
        EXPECT_FALSE(upgrade.error.isEmpty());
        EXPECT_TRUE(upgrade.created.isEmpty());
        // The index list must be unchanged, so a failed upgrade cannot leave some indexes dropped
        // and others still missing.
        EXPECT_EQ(indexesOf(db), before) << "nothing half done";
        QString message;
        // The statistics must still answer through the earlier indexes.
        const auto ranking = statistics::faultTypeRanking(db, {QDate(2024, 1, 1), QDate(2024, 1, 31), QStringLiteral("所有")}, 20, message);
        EXPECT_TRUE(ranking) << message.toStdString();
        const auto totals = statistics::periodTotals(db, {QDate(2024, 1, 1), QDate(2024, 1, 31), QStringLiteral("所有")}, message);
        ASSERT_TRUE(totals) << message.toStdString();
        EXPECT_EQ(totals->records, 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
