#include "statistics/StatisticsQueries.h"

#include "db/SqlExecutor.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;
using statistics::PeriodFilter;

namespace {

const QString kNight = QStringLiteral("夜班");
const QString kDay = QStringLiteral("白班");
const QString kAll = QStringLiteral("所有");

QList<QStringList> rowsOf(const db::RecordSet &records)
{
    QList<QStringList> rows;
    for (qint64 r = 0; r < records.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < records.columnCount(); ++c)
            cells << records.text(r, c);
        rows << cells;
    }
    return rows;
}

// A small plant: records inside and around January–February 2024, both shifts, one fault name that
// is not in the catalogue, one written in another letter case.
struct PeriodFixture {
    test::TestDatabase db;
    PeriodFixture()
    {
        for (const char *type : {"F1", "F2"})
            db.addFaultType(QString::fromUtf8(type));
        db.addRecord(QDate(2023, 12, 31), QStringLiteral("A"), QStringLiteral("F1"), 10, 5, kNight);
        db.addRecord(QDate(2024, 1, 1), QStringLiteral("A"), QStringLiteral("F1"), 2.5, 1, kNight);
        db.addRecord(QDate(2024, 1, 1), QStringLiteral("B"), QStringLiteral("F2"), 1, 2, kDay);
        db.addRecord(QDate(2024, 1, 15), QStringLiteral("A"), QStringLiteral("f1"), 3, 1, kDay);
        db.addRecord(QDate(2024, 2, 10), QStringLiteral("C"), QStringLiteral("X"), 4, 1, kNight);
        db.addRecord(QDate(2024, 3, 1), QStringLiteral("B"), QStringLiteral("F2"), 7, 3, kNight);
    }
};

} // namespace

TEST(StatisticsQueries, RankedCountReadsTheBoxAsAWholeNumber)
{
    const struct {
        const char *text;
        qint64 n;
    } cases[] = {{"20", 20}, {"  15abc", 15}, {"", 0}, {"abc", 0}, {"2.5", 2}, {"3.5", 4}, {"-3", -3}};
    for (const auto &c : cases)
        EXPECT_EQ(statistics::rankedCount(QString::fromUtf8(c.text)), c.n) << c.text;
}

TEST(StatisticsQueries, PeriodRecordsAndTotals)
{
    PeriodFixture f;
    const struct {
        QDate start, end;
        QString shift;
        qint64 records;
        const char *hours;
        const char *count;
    } cases[] = {
        {QDate(2024, 1, 1), QDate(2024, 2, 29), kAll, 4, "10.5", "5"},
        {QDate(2024, 1, 1), QDate(2024, 2, 29), kNight, 2, "6.5", "2"},
        {QDate(2024, 1, 1), QDate(2024, 2, 29), kDay, 2, "4", "3"},
        {QDate(2024, 1, 1), QDate(2024, 1, 1), kAll, 2, "3.5", "3"},  // one day, both bounds inclusive
        {QDate(2023, 12, 31), QDate(2024, 3, 1), kAll, 6, "27.5", "13"},
        {QDate(2024, 4, 1), QDate(2024, 4, 30), kAll, 0, "", ""},     // an empty period
        {QDate(2024, 1, 1), QDate(2024, 3, 1), QStringLiteral("夜'班"), 0, "", ""}, // a quote is a value
    };
    for (const auto &c : cases) {
        const PeriodFilter filter{c.start, c.end, c.shift};
        QString message;
        const auto records = statistics::periodRecords(filter, message, f.db.database());
        ASSERT_TRUE(records) << message.toStdString();
        EXPECT_EQ(records->recordCount(), c.records) << c.start.toString().toStdString() << c.shift.toStdString();
        EXPECT_EQ(records->columnNames(), (QStringList{"序号", "日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"}));
        const auto totals = statistics::periodTotals(filter, message, f.db.database());
        ASSERT_TRUE(totals) << message.toStdString();
        EXPECT_EQ(totals->hours, QString::fromUtf8(c.hours));
        EXPECT_EQ(totals->count, QString::fromUtf8(c.count));
    }
}

TEST(StatisticsQueries, PeriodRecordsComeInDateOrder)
{
    PeriodFixture f;
    f.db.addRecord(QDate(2023, 6, 1), QStringLiteral("D"), QStringLiteral("F1"), 1, 1, kDay); // entered late
    QString message;
    const auto records = statistics::periodRecords({QDate(2023, 1, 1), QDate(2024, 12, 31), kAll}, message, f.db.database());
    ASSERT_TRUE(records);
    QStringList dates;
    for (qint64 r = 0; r < records->recordCount(); ++r)
        dates << records->text(r, records->columnIndex(QStringLiteral("日期")));
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dates, sorted);
}

TEST(StatisticsQueries, FaultTypeRankingKeepsTiesWithTheNthAndOnlyCatalogueTypes)
{
    test::TestDatabase db;
    for (const char *type : {"T1", "T2", "T3", "T4", "T5"})
        db.addFaultType(QString::fromUtf8(type));
    const QDate day(2024, 5, 1);
    // count, hours per type: T1 5/3, T2 3/4, T3 3/4 (tied with T2), T4 3/2, T5 1/1; "t1" joins T1.
    db.addRecord(day, "A", "T1", 1, 3);
    db.addRecord(day, "A", "t1", 2, 2);
    db.addRecord(day, "A", "T3", 4, 3);
    db.addRecord(day, "B", "T2", 4, 3);
    db.addRecord(day, "B", "T4", 2, 3);
    db.addRecord(day, "B", "T5", 1, 1);
    db.addRecord(day, "B", "NotAType", 99, 99);
    const QString t1 = "T1|3|5", t2 = "T2|4|3", t3 = "T3|4|3", t4 = "T4|2|3", t5 = "T5|1|1";
    const struct {
        qint64 n;
        QStringList rows;
    } cases[] = {
        {1, {t1}},
        {2, {t1, t2, t3}}, // T3 ties with the 2nd on both totals
        {3, {t1, t2, t3}},
        {4, {t1, t2, t3, t4}}, // T4: same count as T2, fewer hours, so it ranks after them
        {20, {t1, t2, t3, t4, t5}},
        {0, {}},
    };
    for (const auto &c : cases) {
        QString message;
        const auto ranking = statistics::faultTypeRanking({day, day, kAll}, c.n, message, db.database());
        ASSERT_TRUE(ranking) << message.toStdString();
        EXPECT_EQ(ranking->columnNames(), (QStringList{"故障字段", "累计时间", "累计次数"}));
        QStringList rows;
        for (const QStringList &row : rowsOf(*ranking))
            rows << row.join(u'|');
        EXPECT_EQ(rows, c.rows) << "N=" << c.n;
    }
}

TEST(StatisticsQueries, FaultTypeRankingFollowsTheShift)
{
    PeriodFixture f;
    QString message;
    const auto night = statistics::faultTypeRanking({QDate(2024, 1, 1), QDate(2024, 3, 31), kNight}, 20, message, f.db.database());
    ASSERT_TRUE(night);
    EXPECT_EQ(rowsOf(*night), (QList<QStringList>{{"F2", "7", "3"}, {"F1", "2.5", "1"}}));
    const auto day = statistics::faultTypeRanking({QDate(2024, 1, 1), QDate(2024, 3, 31), kDay}, 20, message, f.db.database());
    ASSERT_TRUE(day);
    EXPECT_EQ(rowsOf(*day), (QList<QStringList>{{"F2", "1", "2"}, {"F1", "3", "1"}}));
}

TEST(StatisticsQueries, EquipmentRankingsCoverEveryShiftInBothOrders)
{
    test::TestDatabase db;
    const QDate day(2024, 6, 1);
    // P: 2 faults 5 h; Q: 2 faults 9 h; T: 2 faults 20 h; R: 1 fault 20 h; S only outside the
    // period. The names run against the expected orders, so only the tie-breaks can give them.
    db.addRecord(day, "P", "x", 2, 1, kNight);
    db.addRecord(day, "P", "x", 3, 1, kDay);
    db.addRecord(day, "Q", "x", 9, 2, kDay);
    db.addRecord(day, "T", "x", 15, 1, kDay);
    db.addRecord(day, "T", "x", 5, 1, kNight);
    db.addRecord(day, "R", "x", 20, 1, kNight);
    db.addRecord(day.addDays(1), "S", "x", 50, 9, kNight);
    QString message;
    const auto byCount = statistics::equipmentRanking(day, day, statistics::EquipmentOrder::ByCount, message, db.database());
    ASSERT_TRUE(byCount) << message.toStdString();
    EXPECT_EQ(byCount->columnNames(), (QStringList{"设备编号", "累计时间", "累计次数"}));
    EXPECT_EQ(rowsOf(*byCount), (QList<QStringList>{{"T", "20", "2"}, {"Q", "9", "2"}, {"P", "5", "2"}, {"R", "20", "1"}}));
    const auto byHours = statistics::equipmentRanking(day, day, statistics::EquipmentOrder::ByHours, message, db.database());
    ASSERT_TRUE(byHours);
    EXPECT_EQ(rowsOf(*byHours), (QList<QStringList>{{"T", "20", "2"}, {"R", "20", "1"}, {"Q", "9", "2"}, {"P", "5", "2"}}));

    // Hours tie as shown: 0.1 + 0.2 and 0.3 + 0 differ only by binary noise.
    test::TestDatabase noise;
    for (const char *type : {"A", "B"})
        noise.addFaultType(QString::fromUtf8(type));
    noise.addRecord(day, "E1", "A", 0.1, 1, kDay);
    noise.addRecord(day, "E1", "A", 0.2, 1, kDay);
    noise.addRecord(day, "E2", "B", 0.3, 1, kDay);
    noise.addRecord(day, "E2", "B", 0, 1, kDay);
    const auto tied = statistics::faultTypeRanking({day, day, kAll}, 1, message, noise.database());
    ASSERT_TRUE(tied) << message.toStdString();
    EXPECT_EQ(rowsOf(*tied), (QList<QStringList>{{"A", "0.3", "2"}, {"B", "0.3", "2"}}));
}

TEST(StatisticsQueries, EquipmentHistoryNewestFirstWithinThePeriod)
{
    test::TestDatabase db;
    db.addRecord(QDate(2024, 1, 5), "O'Neil-1", "a", 1);
    db.addRecord(QDate(2024, 1, 9), "o'neil-1", "b", 2);
    db.addRecord(QDate(2024, 1, 7), "O'Neil-1", "c", 3);
    db.addRecord(QDate(2024, 2, 1), "O'Neil-1", "d", 4); // after the period
    db.addRecord(QDate(2024, 1, 6), "Other", "e", 5);
    QString message;
    const auto history = statistics::equipmentHistory("O'NEIL-1", QDate(2024, 1, 1), QDate(2024, 1, 31), message, db.database());
    ASSERT_TRUE(history) << message.toStdString();
    QStringList names;
    for (qint64 r = 0; r < history->recordCount(); ++r)
        names << history->text(r, history->columnIndex(QStringLiteral("故障名称")));
    EXPECT_EQ(names, (QStringList{"b", "c", "a"}));
    const auto none = statistics::equipmentHistory("Nobody", QDate(2024, 1, 1), QDate(2024, 1, 31), message, db.database());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST(StatisticsQueries, EquipmentNumbersInTableOrder)
{
    test::TestDatabase db;
    for (const char *number : {"C3", "a2", "B1"})
        db.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
    QString message;
    const auto numbers = statistics::equipmentNumbers(message, db.database());
    ASSERT_TRUE(numbers) << message.toStdString();
    EXPECT_EQ(*numbers, (QStringList{"C3", "a2", "B1"}));
}

TEST(StatisticsQueries, MonthlyFiguresOfAYear)
{
    test::TestDatabase db;
    db.addRecord(QDate(2006, 3, 2), "A", "x", 1.5, 1, kNight);
    db.addRecord(QDate(2006, 3, 30), "A", "x", 2, 2, kDay);
    db.addRecord(QDate(2006, 9, 1), "A", "x", 4, 1, kNight);
    db.addRecord(QDate(2006, 10, 31), "A", "x", 5, 3, kNight);
    db.addRecord(QDate(2006, 11, 11), "A", "x", 6, 1, kDay);
    db.addRecord(QDate(2005, 12, 31), "A", "x", 100, 9, kNight);
    db.addRecord(QDate(2007, 1, 1), "A", "x", 100, 9, kNight);
    const struct {
        const char *year;
        QString shift;
        QList<QStringList> rows;
    } cases[] = {
        {"2006", kAll, {{"3", "3.5", "3"}, {"9", "4", "1"}, {"10", "5", "3"}, {"11", "6", "1"}}},
        {"2006", kNight, {{"3", "1.5", "1"}, {"9", "4", "1"}, {"10", "5", "3"}}},
        {"2006", kDay, {{"3", "2", "2"}, {"11", "6", "1"}}},
        {"2015", kAll, {}},
        {"abc", kAll, {}},
        {"2006", QStringLiteral("夜'班"), {}},
    };
    for (const auto &c : cases) {
        QString message;
        const auto figures = statistics::monthlyFigures(QString::fromUtf8(c.year), c.shift, message, db.database());
        ASSERT_TRUE(figures) << message.toStdString();
        EXPECT_EQ(figures->columnNames(), (QStringList{"月份", "累计故障时间", "累计故障次数"}));
        EXPECT_EQ(rowsOf(*figures), c.rows) << c.year << " " << c.shift.toStdString();
    }
}

TEST(StatisticsQueries, SummedHoursCarryNoBinaryNoise)
{
    test::TestDatabase db;
    db.addFaultType("F");
    // 20000 records of 0.0 to 9.6 hours: their running sum drifts beyond fifteen digits.
    QSqlQuery fill(db.database());
    ASSERT_TRUE(fill.exec(QStringLiteral(
        "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "SELECT '2024-07-01', '白班', 'E', 'F', (i % 97) / 10.0, 1 FROM n")));
    QString message;
    const QDate day(2024, 7, 1);
    const auto types = statistics::faultTypeRanking({day, day, kAll}, 20, message, db.database());
    const auto equipment = statistics::equipmentRanking(day, day, statistics::EquipmentOrder::ByHours, message, db.database());
    const auto months = statistics::monthlyFigures("2024", kAll, message, db.database());
    const auto totals = statistics::periodTotals({day, day, kAll}, message, db.database());
    ASSERT_TRUE(types && equipment && months && totals);
    // The stored values themselves, as a grid bound to the result shows them.
    for (const db::RecordSet *result : {&*types, &*equipment, &*months}) {
        EXPECT_EQ(result->text(0, 1), QStringLiteral("95930.7"));
        EXPECT_EQ(result->text(0, 2), QStringLiteral("20000"));
    }
    EXPECT_EQ(totals->hours, QStringLiteral("95930.7"));
}

TEST(StatisticsQueries, Texts)
{
    EXPECT_EQ(statistics::recordCountCaption(0), QStringLiteral("共有记录:  0 条"));
    EXPECT_EQ(statistics::annualChartTitle("2006", kNight), QStringLiteral("2006年月度夜班故障频率图表"));
    EXPECT_EQ(statistics::annualChartTitle("2006", kAll), QStringLiteral("2006年月度所有故障频率图表"));
    EXPECT_EQ(statistics::noAnnualRecordsMessage("2015"), QStringLiteral("抱歉！无2015年度故障统计记录!"));
    EXPECT_EQ(statistics::stripingProgressText(50), QStringLiteral("数据处理中，请稍候...50%"));
}

// Statements that narrow by date or equipment reach the rows through an index, never by reading
// the whole fault log.
TEST(StatisticsQueries, QueryPlansSearchTheFaultLogIndexes)
{
    test::TestDatabase db;
    db.addFaultType("F");
    for (int i = 0; i < 50; ++i)
        db.addRecord(QDate(2024, 1, 1).addDays(i * 7), QStringLiteral("E%1").arg(i % 5), "F", 1, 1, i % 2 ? kDay : kNight);
    const QDate start(2024, 3, 1), end(2024, 3, 31);
    const PeriodFilter all{start, end, kAll}, night{start, end, kNight};
    const statistics::BoundStatement statements[] = {
        statistics::periodRecordsStatement(all),
        statistics::periodRecordsStatement(night),
        statistics::periodTotalsStatement(all),
        statistics::periodTotalsStatement(night),
        statistics::faultTypeRankingStatement(all, 20),
        statistics::faultTypeRankingStatement(night, 20),
        statistics::equipmentRankingStatement(start, end, statistics::EquipmentOrder::ByCount),
        statistics::equipmentRankingStatement(start, end, statistics::EquipmentOrder::ByHours),
        statistics::equipmentHistoryStatement("E1", start, end),
        statistics::monthlyFiguresStatement(2024, kAll),
        statistics::monthlyFiguresStatement(2024, kNight),
    };
    const QRegularExpression searchesLog(QStringLiteral("^SEARCH 故障登记表 USING (COVERING )?INDEX 故障登记表_"));
    for (const auto &statement : statements) {
        QSqlQuery plan(db.database());
        ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.text));
        for (const QVariant &value : statement.values)
            plan.addBindValue(value);
        ASSERT_TRUE(plan.exec());
        QStringList details;
        while (plan.next())
            details << plan.value(3).toString();
        bool searched = false;
        for (const QString &detail : details) {
            EXPECT_FALSE(detail.startsWith(QStringLiteral("SCAN 故障登记表"))) << detail.toStdString();
            searched = searched || searchesLog.match(detail).hasMatch();
        }
        EXPECT_TRUE(searched) << details.join(u'\n').toStdString() << "\n" << statement.text.toStdString();
    }
}
