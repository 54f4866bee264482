#include "db/LazySqlTableModel.h"
#include "sample/SampleData.h"

#include "support/TestDatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::db;

TEST(LazySqlTableModel, MillionRecordsFetchOnlyWhatIsAsked)
{
    test::TestDatabase fixture;
    SampleDataOptions options;
    options.recordCount = 1'000'000;
    SampleDataSummary summary;
    QString message;
    ASSERT_TRUE(fillSampleData(fixture.database(), options, summary, message)) << message.toStdString();

    LazySqlTableModel model;
    ASSERT_TRUE(model.setQuery(fixture.database(), QStringLiteral("select * from 故障登记表"), {}, message));
    EXPECT_EQ(message, QStringLiteral("1000000"));
    EXPECT_EQ(model.rowCount(), 1'000'000);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.pagesFetched(), 0); // counting reads no rows into the model
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("日期"));

    EXPECT_EQ(model.cellText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(model.cellText(999'999, 0), QStringLiteral("1000000"));
    EXPECT_EQ(model.cellText(500'000, 0), QStringLiteral("500001"));
    EXPECT_EQ(model.pagesFetched(), 3);
    EXPECT_EQ(model.cellText(999'998, 0), QStringLiteral("999999")); // same page, cached
    EXPECT_EQ(model.pagesFetched(), 3);
}

TEST(LazySqlTableModel, BoundValuesHeadingsAndErrors)
{
    test::TestDatabase fixture;
    fixture.addRecord(QDate(2024, 1, 2), QStringLiteral("A'1"), QStringLiteral("电机过热"), 2.5);
    fixture.addRecord(QDate(2024, 1, 3), QStringLiteral("B1"), QStringLiteral("电机过热"), 1);
    LazySqlTableModel model;
    QString message;
    ASSERT_TRUE(model.setQuery(fixture.database(), QStringLiteral("select * from 故障登记表 where 设备编号 = ?"),
                               {QStringLiteral("a'1")}, message));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.cellText(0, 5), QStringLiteral("2.5"));
    model.setHeadings({QStringLiteral(" 序号 ")});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" 序号 "));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("日期"));

    EXPECT_FALSE(model.setQuery(fixture.database(), QStringLiteral("select nope from 故障登记表"), {}, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: ")));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(LazySqlTableModel, PageThatCannotBeReadIsReadAgainLater)
{
    test::TestDatabase fixture;
    fixture.addRecord(QDate(2024, 1, 2), QStringLiteral("A1"), QStringLiteral("电机过热"), 2.5);
    LazySqlTableModel model;
    QString message;
    ASSERT_TRUE(model.setQuery(fixture.database(), QStringLiteral("select * from 故障登记表"), {}, message));
    QSqlQuery change(fixture.database());
    ASSERT_TRUE(change.exec(QStringLiteral("ALTER TABLE 故障登记表 RENAME TO 暂存")));
    EXPECT_TRUE(model.cellText(0, 3).isEmpty());
    EXPECT_TRUE(model.fetchError().startsWith(QStringLiteral("查询错误: "))) << model.fetchError().toStdString();
    ASSERT_TRUE(change.exec(QStringLiteral("ALTER TABLE 暂存 RENAME TO 故障登记表")));
    EXPECT_EQ(model.cellText(0, 3), QStringLiteral("A1"));
    EXPECT_TRUE(model.fetchError().isEmpty());
}
