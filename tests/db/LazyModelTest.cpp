#include "db/LazySqlTableModel.h"
#include "db/RecordSet.h"
#include "sample/SampleData.h"

#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::db;

// A file of eighty pages, the last one partly filled: reading the first, the middle and the last row
// fetches three pages, where reading everything would fetch eighty. Enough to show the fault; a
// million records would only make the test slow.
TEST(LazySqlTableModel, ALargeFileFetchesOnlyWhatIsAsked)
{
    constexpr qint64 kRecords = 80 * LazySqlTableModel::kPageSize - 100;
    test::TestDatabase fixture;
    SampleDataOptions options;
    options.recordCount = kRecords;
    SampleDataSummary summary;
    QString message;
    ASSERT_TRUE(fillSampleData(fixture.database(), options, summary, message)) << message.toStdString();

    LazySqlTableModel model;
    ASSERT_TRUE(model.setQuery(fixture.database(), QStringLiteral("select * from 故障登记表"), {}, message));
    EXPECT_EQ(message, QString::number(kRecords));
    EXPECT_EQ(model.rowCount(), kRecords);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.pagesFetched(), 0); // counting reads no rows into the model
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("日期"));

    EXPECT_EQ(model.cellText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(model.cellText(kRecords - 1, 0), QString::number(kRecords));
    EXPECT_EQ(model.cellText(kRecords / 2, 0), QString::number(kRecords / 2 + 1));
    EXPECT_EQ(model.pagesFetched(), 3);
    EXPECT_EQ(model.cellText(kRecords - 2, 0), QString::number(kRecords - 1)); // same page, cached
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

namespace {

// Every row of the ordered selection, read whole, as the model's cell texts would show them.
QList<QStringList> wholeResult(const QSqlDatabase &database, const OrderedSelection &selection)
{
    QSqlQuery query(database);
    query.prepare(selection.orderedText());
    for (const QVariant &value : selection.values)
        query.addBindValue(value);
    QList<QStringList> rows;
    if (!query.exec()) {
        ADD_FAILURE() << query.lastError().text().toStdString() << " in " << selection.orderedText().toStdString();
        return rows;
    }
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < 7; ++c)
            row << RecordSet::displayText(query.value(c));
        rows << row;
    }
    return rows;
}

} // namespace

// Pages read along the key, from either end or from a neighbouring page, hold exactly the rows a
// whole ordered read gives at those positions, whichever way the user moves.
TEST(LazySqlTableModel, KeyedPagesMatchTheWholeResultInEveryWalk)
{
    test::TestDatabase fixture;
    // Dates out of entry order, several records a day, so the key's second column matters.
    constexpr int kRecords = 5 * LazySqlTableModel::kPageSize + 37;
    for (int i = 0; i < kRecords; ++i)
        fixture.addRecord(QDate(2024, 1, 1).addDays((i * 37) % 101), QStringLiteral("E%1").arg(i % 7),
                          QStringLiteral("F"), 1, 1, i % 3 ? QStringLiteral("白班") : QStringLiteral("夜班"));
    const QStringList key{QStringLiteral("日期"), QStringLiteral("序号")};
    const struct {
        const char *name;
        OrderedSelection selection;
    } selections[] = {
        {"ascending", {QStringLiteral("select * from 故障登记表"), {}, key, false}},
        {"descending", {QStringLiteral("select * from 故障登记表"), {}, key, true}},
        {"bound values", {QStringLiteral("select * from 故障登记表 where 班次 = ? and 日期 >= ?"),
                          {QStringLiteral("白班"), QStringLiteral("2024-01-20")}, key, false}},
        {"one key column", {QStringLiteral("select * from 故障登记表;"), {}, {QStringLiteral("序号")}, true}},
    };
    const int lastPage = kRecords / LazySqlTableModel::kPageSize;
    const struct {
        const char *name;
        QList<int> pages;
    } walks[] = {
        {"down from the top", {0, 1, 2, 3, 4, 5}},
        {"end first, then up", {lastPage, lastPage - 1, lastPage - 2, 2, 1, 0}},
        {"middle, then both ways", {2, 3, 1, 4, 0, lastPage}},
    };
    for (const auto &s : selections) {
        const QList<QStringList> expected = wholeResult(fixture.database(), s.selection);
        ASSERT_FALSE(expected.isEmpty());
        for (const auto &walk : walks) {
            SCOPED_TRACE(std::string(s.name) + ", " + walk.name);
            LazySqlTableModel model;
            QString message;
            ASSERT_TRUE(model.setQuery(fixture.database(), s.selection, message)) << message.toStdString();
            ASSERT_EQ(model.rowCount(), expected.size());
            for (int page : walk.pages) {
                const int first = page * LazySqlTableModel::kPageSize;
                const int last = std::min<int>(first + LazySqlTableModel::kPageSize, int(expected.size())) - 1;
                for (int row = first; row <= last; ++row) {
                    QStringList shown;
                    for (int c = 0; c < 7; ++c)
                        shown << model.cellText(row, c);
                    ASSERT_EQ(shown, expected[row]) << "row " << row;
                }
            }
            // Moving to a neighbour or to the end never skips rows.
            if (walk.pages.first() != 2) {
                EXPECT_EQ(model.largestSkip(), 0);
            }
        }
    }
}

// A million records: the last screen and the screens around it are read from the end and from
// their neighbours; only a jump into the middle skips rows, and never more than half of them.
TEST(LazySqlTableModel, KeyedPagingNeverSkipsMoreThanHalfTheRows)
{
    test::TestDatabase fixture;
    SampleDataOptions options;
    options.recordCount = 200'000;
    SampleDataSummary summary;
    QString message;
    ASSERT_TRUE(fillSampleData(fixture.database(), options, summary, message)) << message.toStdString();
    const OrderedSelection log{QStringLiteral("select * from 故障登记表"), {}, {QStringLiteral("日期"), QStringLiteral("序号")}, false};
    LazySqlTableModel model;
    ASSERT_TRUE(model.setQuery(fixture.database(), log, message));
    QSqlQuery newest(fixture.database());
    ASSERT_TRUE(newest.exec(QStringLiteral("select 序号 from 故障登记表 order by 日期 desc, 序号 desc limit 1")) && newest.next());
    EXPECT_EQ(model.cellText(model.rowCount() - 1, 0), newest.value(0).toString());
    EXPECT_FALSE(model.cellText(model.rowCount() - 1 - LazySqlTableModel::kPageSize, 0).isEmpty());
    EXPECT_EQ(model.largestSkip(), 0);
    EXPECT_FALSE(model.cellText(model.rowCount() / 2 + 10, 0).isEmpty());
    EXPECT_GT(model.largestSkip(), 0);
    EXPECT_LE(model.largestSkip(), model.rowCount() / 2);
}

// A key the result does not hold: the rows are still all shown, in the selection's order, by OFFSET.
TEST(LazySqlTableModel, UnknownKeyFallsBackToOffsetPaging)
{
    test::TestDatabase fixture;
    for (int i = 0; i < 300; ++i)
        fixture.addRecord(QDate(2024, 1, 1).addDays(i % 9), QStringLiteral("E"), QStringLiteral("F"), 1);
    LazySqlTableModel model;
    QString message;
    ASSERT_TRUE(model.setQuery(fixture.database(),
                               OrderedSelection{QStringLiteral("select 序号, 日期 from 故障登记表"), {},
                                                {QStringLiteral("日期"), QStringLiteral("不存在")}, false},
                               message));
    ASSERT_EQ(model.rowCount(), 300);
    QStringList seen;
    for (int row = 0; row < 300; ++row)
        seen << model.cellText(row, 1);
    QStringList sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(seen, sorted);
}
