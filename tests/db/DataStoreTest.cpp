#include "db/DataStore.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::db;

TEST(DataStore, CreatesFolderFileAndSchemaWhenMissing)
{
    test::TestDatabase fixture;
    EXPECT_FALSE(QFileInfo::exists(fixture.path()));
    QString message;
    ASSERT_TRUE(ExecuteSql(QStringLiteral("select * from 故障登记表"), {}, message).records) << message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fixture.path()));
    EXPECT_TRUE(hasQuorinSchema(fixture.database()));
    const SqlOutcome columns = ExecuteSql(QStringLiteral("select * from 故障登记表"), {}, message);
    EXPECT_EQ(columns.records->columnNames(),
              (QStringList{"序号", "日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"}));
    QSqlQuery pragma(fixture.database());
    ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA journal_mode")) && pragma.next());
    EXPECT_EQ(pragma.value(0).toString(), QStringLiteral("wal"));
}

TEST(DataStore, ExistingFileIsOpenedAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    {
        QString error;
        auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store);
        QSqlQuery(store->database()).exec(QStringLiteral("DROP TABLE 设备信息表"));
    }
    QString error;
    auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->created());
    EXPECT_FALSE(hasQuorinSchema(store->database())); // not recreated behind the user's back
    QString message;
    EXPECT_FALSE(ExecuteSql(store->database(), QStringLiteral("select * from 设备信息表"), {}, message));
    EXPECT_TRUE(isErrorMessage(message));

    EXPECT_FALSE(DataStore::open(dir.filePath(QStringLiteral("missing.db")), DataStore::OpenMode::ExistingOnly, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DataStore, UnreadableFileTakesTheErrorPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x')); // e.g. an old file of another engine
    file.close();
    setApplicationDataFile(path);
    QString message;
    EXPECT_FALSE(ExecuteSql(QStringLiteral("select * from 设备信息表"), {}, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: "))) << message.toStdString();
    setApplicationDataFile(QString());
}

TEST(Schema, EquipmentNumbersAndFaultNamesIgnoreLetterCase)
{
    test::TestDatabase fixture;
    fixture.addEquipment(QStringLiteral("ab01"), QStringLiteral("车床"));
    QString message;
    const SqlOutcome found = ExecuteSql(QStringLiteral("select * from 设备信息表 where 设备编号 = ?"), {QStringLiteral("AB01")}, message);
    ASSERT_TRUE(found.records);
    EXPECT_EQ(found.records->recordCount(), 1);
    EXPECT_FALSE(ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"),
                            {QStringLiteral("AB01"), QStringLiteral("铣床")}, message));
    EXPECT_TRUE(isErrorMessage(message));
    fixture.addFaultType(QStringLiteral("PLC报警"));
    EXPECT_FALSE(ExecuteSql(QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("plc报警")}, message));
}

TEST(Schema, DeletedNumberIsNeverGivenOutAgain)
{
    test::TestDatabase fixture;
    fixture.addFaultType(QStringLiteral("a"));
    const qint64 second = fixture.addFaultType(QStringLiteral("b"));
    QString message;
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from 故障字段表 where 序号 = ?"), {second}, message));
    EXPECT_EQ(fixture.addFaultType(QStringLiteral("c")), second + 1);
}

TEST(Schema, DatesMustBeIsoCalendarDates)
{
    test::TestDatabase fixture;
    QString message;
    const QString insert = QStringLiteral("insert into 故障登记表 (日期, 设备编号, 故障名称, 故障时间, 故障次数) values (?, 'A', 'F', 1, 1)");
    EXPECT_TRUE(ExecuteSql(insert, {QStringLiteral("2024-02-29")}, message)) << message.toStdString();
    for (const char *bad : {"2023-02-29", "2002/8/27", "27.08.2002", "2002-8-27"}) {
        EXPECT_FALSE(ExecuteSql(insert, {QString::fromLatin1(bad)}, message)) << bad;
    }
}

TEST(Schema, CycleQueryUsesTheCoveringIndex)
{
    test::TestDatabase fixture;
    QSqlQuery plan(fixture.database());
    ASSERT_TRUE(plan.exec(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE 故障名称 = 'x' "
        "AND 日期 BETWEEN '2002-01-01' AND '2003-01-01' ORDER BY 设备编号, 日期, 序号")));
    QString details;
    while (plan.next())
        details += plan.value(3).toString() + u'\n';
    EXPECT_TRUE(details.contains(QStringLiteral("COVERING INDEX"))) << details.toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral("TEMP B-TREE"))) << details.toStdString();
}

TEST(DataStore, ConnectionStringNamesTheFile)
{
    const QString text = GetConnectionString(QStringLiteral("/opt/quorin/data/data.mdb"));
    EXPECT_TRUE(text.contains(QStringLiteral("QSQLITE")));
    EXPECT_TRUE(text.contains(QStringLiteral("/opt/quorin/data/data.mdb")));
}
