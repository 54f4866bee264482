/*
 * Checks the statistics queries against seeded databases, most tests once on SQLite and once on
 * PostgreSQL: period lists and totals, fault-type and equipment rankings with their ties,
 * equipment history, monthly figures, year choices, the choice between short and long statement
 * forms, SQLite query plans and the messages for sums beyond 64 bits. Each test builds its own
 * TestDatabase and fills it through helpers or raw SQL. It then either passes a statement
 * builder's result to runQuery or calls a function that runs its query itself. The query calls
 * return an optional and fill a message on failure, so each result is asserted before it is read.
 */
#include "statistics/StatisticsQueries.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <limits>

using namespace quorin;
using statistics::PeriodFilter;

namespace {

const QString kNight = QStringLiteral("夜班");
const QString kDay = QStringLiteral("白班");
const QString kAll = QStringLiteral("所有");

// Reads each cell through RecordSet::text, so expected rows are written in the shown text, such as
// 2.5 or 0.3, rather than raw numbers.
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
    // Six records from 2023-12-31 to 2024-03-01; f1 differs from catalogue F1 only in case and X
    // is not in the catalogue, so rankings must merge the first and drop the second.
    explicit PeriodFixture(db::Engine engine) : db(engine)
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

// The statistics read the same on a data file and on a server database.
class StatisticsQueriesOnBothEngines : public ::testing::TestWithParam<db::Engine> {};

} // namespace

TEST(StatisticsQueries, RankedCountReadsTheBoxAsAWholeNumber)
{
    // Leading spaces and trailing letters are ignored, text with no number gives 0, and halves
    // round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const struct {
        const char *text;
        qint64 n;
    } cases[] = {{"20", 20}, {"  15abc", 15}, {"", 0}, {"abc", 0}, {"2.5", 2}, {"3.5", 4}, {"-3", -3}};
    for (const auto &c : cases)
        EXPECT_EQ(statistics::rankedCount(QString::fromUtf8(c.text)), c.n) << c.text;
}

TEST_P(StatisticsQueriesOnBothEngines, PeriodRecordsAndTotals)
{
    PeriodFixture f(GetParam());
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
    // Worked totals for the first case: 2.5 + 1 + 3 + 4 = 10.5 hours and 1 + 2 + 1 + 1 = 5 faults;
    // the night shift keeps only the 2.5 h and 4 h records, giving 6.5 and 2. An empty period
    // gives empty texts, not 0.
    for (const auto &c : cases) {
        SCOPED_TRACE((dateText(c.start) + u' ' + dateText(c.end) + u' ' + c.shift).toStdString());
        const PeriodFilter filter{c.start, c.end, c.shift};
        QString message;
        const auto records = statistics::runQuery(f.db.database(), statistics::periodRecordsStatement(filter), message);
        ASSERT_TRUE(records) << message.toStdString();
        EXPECT_EQ(records->recordCount(), c.records) << c.start.toString().toStdString() << c.shift.toStdString();
        // The same seven columns, in this order, whatever the filter.
        EXPECT_EQ(records->columnNames(), (QStringList{"序号", "日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"}));
        // The totals come from a separate query and must agree with the rows listed for the same
        // filter.
        const auto totals = statistics::periodTotals(f.db.database(), filter, message);
        ASSERT_TRUE(totals) << message.toStdString();
        EXPECT_EQ(totals->hours, QString::fromUtf8(c.hours));
        EXPECT_EQ(totals->count, QString::fromUtf8(c.count));
    }
}

TEST_P(StatisticsQueriesOnBothEngines, PeriodRecordsComeInDateOrder)
{
    PeriodFixture f(GetParam());
    f.db.addRecord(QDate(2023, 6, 1), QStringLiteral("D"), QStringLiteral("F1"), 1, 1, kDay); // entered late
    QString message;
    const auto records = statistics::runQuery(f.db.database(), statistics::periodRecordsStatement({QDate(2023, 1, 1), QDate(2024, 12, 31), kAll}), message);
    ASSERT_TRUE(records);
    QStringList dates;
    for (qint64 r = 0; r < records->recordCount(); ++r)
        dates << records->text(r, records->columnIndex(QStringLiteral("日期")));
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    // Dates are ISO text, so text order is date order, and the late 2023-06-01 record must come
    // first.
    EXPECT_EQ(dates, sorted);
}

TEST_P(StatisticsQueriesOnBothEngines, FaultTypeRankingKeepsTiesWithTheNthAndOnlyCatalogueTypes)
{
    test::TestDatabase db(GetParam());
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
    // Rows read name|hours|count; the NotAType record with 99 faults appears in no case, since
    // only catalogue names are ranked.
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
    // Types are ranked by count, then hours, and N keeps every type whose totals equal the Nth's.
    // For N = 2 the second is T2 (3 faults, 4 h), T3 matches it, and three rows come back. N = 0
    // gives none.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "N = " << c.n);
        QString message;
        const auto ranking = statistics::faultTypeRanking(db.database(), {day, day, kAll}, c.n, message);
        ASSERT_TRUE(ranking) << message.toStdString();
        // Columns are the name, accumulated hours and accumulated count.
        EXPECT_EQ(ranking->columnNames(), (QStringList{"故障字段", "累计时间", "累计次数"}));
        QStringList rows;
        for (const QStringList &row : rowsOf(*ranking))
            rows << row.join(u'|');
        EXPECT_EQ(rows, c.rows) << "N=" << c.n;
    }
}

TEST_P(StatisticsQueriesOnBothEngines, FaultTypeRankingFollowsTheShift)
{
    PeriodFixture f(GetParam());
    QString message;
    // Night, January to March: F2 (7 h, 3 faults, on March 1) outranks F1 (2.5 h, 1 fault), and X
    // stays out.
    const auto night = statistics::faultTypeRanking(f.db.database(), {QDate(2024, 1, 1), QDate(2024, 3, 31), kNight}, 20, message);
    ASSERT_TRUE(night);
    EXPECT_EQ(rowsOf(*night), (QList<QStringList>{{"F2", "7", "3"}, {"F1", "2.5", "1"}}));
    // Day: F2 has 2 faults over 1 h, and F1, including the f1 record, has 1 fault over 3 h. F2
    // still leads, so count ranks before hours.
    const auto day = statistics::faultTypeRanking(f.db.database(), {QDate(2024, 1, 1), QDate(2024, 3, 31), kDay}, 20, message);
    ASSERT_TRUE(day);
    EXPECT_EQ(rowsOf(*day), (QList<QStringList>{{"F2", "1", "2"}, {"F1", "3", "1"}}));
}

TEST_P(StatisticsQueriesOnBothEngines, EquipmentRankingsCoverEveryShiftInBothOrders)
{
    test::TestDatabase db(GetParam());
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
    // equipmentRanking takes no shift, so records of both shifts count.
    const auto ranking = statistics::equipmentRanking(db.database(), day, day, message);
    ASSERT_TRUE(ranking) << message.toStdString();
    EXPECT_EQ(ranking->byCount.columnNames(), (QStringList{"设备编号", "累计时间", "累计次数"}));
    // By count, T, Q and P (2 faults each) are ordered by their hours, 20, 9 and 5. R, with 1
    // fault, comes last despite its 20 h.
    EXPECT_EQ(rowsOf(ranking->byCount), (QList<QStringList>{{"T", "20", "2"}, {"Q", "9", "2"}, {"P", "5", "2"}, {"R", "20", "1"}}));
    // By hours, T and R tie at 20 h, and T's 2 faults put it first.
    EXPECT_EQ(rowsOf(ranking->byHours), (QList<QStringList>{{"T", "20", "2"}, {"R", "20", "1"}, {"Q", "9", "2"}, {"P", "5", "2"}}));
    // The totals are the ranked table's: every shift of the period, nothing outside it.
    EXPECT_EQ(ranking->records, 6);
    // 2 + 3 + 9 + 15 + 5 + 20 = 54 h and 1 + 1 + 2 + 1 + 1 + 1 = 7 faults; S's record on the next
    // day stays out.
    EXPECT_EQ(ranking->hours, QStringLiteral("54"));
    EXPECT_EQ(ranking->count, QStringLiteral("7"));
    const auto empty = statistics::equipmentRanking(db.database(), day.addDays(5), day.addDays(6), message);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->byCount.isEmpty());
    EXPECT_EQ(empty->records, 0);
    // An empty period gives empty totals text rather than 0.
    EXPECT_TRUE(empty->hours.isEmpty());

    // Hours tie as shown: 0.1 + 0.2 and 0.3 + 0 differ only by binary noise.
    test::TestDatabase noise(GetParam());
    for (const char *type : {"A", "B"})
        noise.addFaultType(QString::fromUtf8(type));
    noise.addRecord(day, "E1", "A", 0.1, 1, kDay);
    noise.addRecord(day, "E1", "A", 0.2, 1, kDay);
    noise.addRecord(day, "E2", "B", 0.3, 1, kDay);
    noise.addRecord(day, "E2", "B", 0, 1, kDay);
    // With N = 1 both types come back, each summing to 0.3 as shown, although 0.1 + 0.2 is not
    // exactly 0.3 in binary.
    const auto tied = statistics::faultTypeRanking(noise.database(), {day, day, kAll}, 1, message);
    ASSERT_TRUE(tied) << message.toStdString();
    EXPECT_EQ(rowsOf(*tied), (QList<QStringList>{{"A", "0.3", "2"}, {"B", "0.3", "2"}}));
}

TEST_P(StatisticsQueriesOnBothEngines, EquipmentHistoryNewestFirstWithinThePeriod)
{
    test::TestDatabase db(GetParam());
    db.addRecord(QDate(2024, 1, 5), "O'Neil-1", "a", 1);
    db.addRecord(QDate(2024, 1, 9), "o'neil-1", "b", 2);
    db.addRecord(QDate(2024, 1, 7), "O'Neil-1", "c", 3);
    db.addRecord(QDate(2024, 2, 1), "O'Neil-1", "d", 4); // after the period
    db.addRecord(QDate(2024, 1, 6), "Other", "e", 5);
    QString message;
    // The number matches in any letter case and may contain a quote. Rows come newest first:
    // January 9, 7 and 5. The February 1 record and the Other record stay out.
    const auto history = statistics::equipmentHistory(db.database(), "O'NEIL-1", QDate(2024, 1, 1), QDate(2024, 1, 31), message);
    ASSERT_TRUE(history) << message.toStdString();
    QStringList names;
    for (qint64 r = 0; r < history->recordCount(); ++r)
        names << history->text(r, history->columnIndex(QStringLiteral("故障名称")));
    EXPECT_EQ(names, (QStringList{"b", "c", "a"}));
    // An unknown number gives a successful, empty result, not an error.
    const auto none = statistics::equipmentHistory(db.database(), "Nobody", QDate(2024, 1, 1), QDate(2024, 1, 31), message);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST_P(StatisticsQueriesOnBothEngines, EquipmentNumbersInTableOrder)
{
    test::TestDatabase db(GetParam());
    for (const char *number : {"C3", "a2", "B1"})
        db.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
    QString message;
    const auto numbers = statistics::equipmentNumbers(db.database(), message);
    ASSERT_TRUE(numbers) << message.toStdString();
    // The order of entry, not sorted: C3, a2, B1.
    EXPECT_EQ(*numbers, (QStringList{"C3", "a2", "B1"}));
}

TEST_P(StatisticsQueriesOnBothEngines, MonthlyFiguresOfAYear)
{
    test::TestDatabase db(GetParam());
    db.addRecord(QDate(2006, 3, 2), "A", "x", 1.5, 1, kNight);
    db.addRecord(QDate(2006, 3, 30), "A", "x", 2, 2, kDay);
    db.addRecord(QDate(2006, 9, 1), "A", "x", 4, 1, kNight);
    db.addRecord(QDate(2006, 10, 31), "A", "x", 5, 3, kNight);
    db.addRecord(QDate(2006, 11, 11), "A", "x", 6, 1, kDay);
    db.addRecord(QDate(2005, 12, 31), "A", "x", 100, 9, kNight);
    db.addRecord(QDate(2007, 1, 1), "A", "x", 100, 9, kNight);
    // Months given: {month, hours, count}; every other month of a year with records is 0.
    const auto twelve = [](QList<QStringList> given) {
        QList<QStringList> rows;
        for (int m = 1; m <= 12; ++m) {
            QStringList row{QString::number(m), "0", "0"};
            for (const QStringList &g : given) {
                // A given row replaces the zero row of its month.
                if (g[0] == row[0])
                    row = g;
            }
            rows << row;
        }
        return rows;
    };
    const struct {
        const char *year;
        QString shift;
        QList<QStringList> rows;
    } cases[] = {
        {"2006", kAll, twelve({{"3", "3.5", "3"}, {"9", "4", "1"}, {"10", "5", "3"}, {"11", "6", "1"}})},
        {"2006", kNight, twelve({{"3", "1.5", "1"}, {"9", "4", "1"}, {"10", "5", "3"}})},
        {"2006", kDay, twelve({{"3", "2", "2"}, {"11", "6", "1"}})},
        {"2015", kAll, {}},
        {"abc", kAll, {}},
        {"2006", QStringLiteral("夜'班"), {}},
    };
    // March sums two records: 1.5 + 2 = 3.5 h and 1 + 2 = 3 faults. The 2005-12-31 and 2007-01-01
    // records lie outside 2006. A year without records, a year that is not a number and a shift
    // with a quote each give an empty result, not twelve zero rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + c.shift.toStdString());
        QString message;
        const auto figures = statistics::monthlyFigures(db.database(), QString::fromUtf8(c.year), c.shift, message);
        ASSERT_TRUE(figures) << message.toStdString();
        EXPECT_EQ(figures->columnNames(), (QStringList{"月份", "累计故障时间", "累计故障次数"}));
        EXPECT_EQ(rowsOf(*figures), c.rows) << c.year << " " << c.shift.toStdString();
    }
}

TEST_P(StatisticsQueriesOnBothEngines, ShiftIgnoresTheCaseOfLatinLetters)
{
    test::TestDatabase db(GetParam());
    db.addFaultType("F");
    const QDate day(2024, 2, 1);
    // Three spellings of one Latin shift and one other shift; each spelling in the loop must pick
    // the 1 + 2 + 4 = 7 h of the first three.
    db.addRecord(day, "A", "F", 1, 1, QStringLiteral("Day"));
    db.addRecord(day, "A", "F", 2, 1, QStringLiteral("DAY"));
    db.addRecord(day, "A", "F", 4, 1, QStringLiteral("day"));
    db.addRecord(day, "A", "F", 8, 1, QStringLiteral("Night"));
    for (const char *shift : {"day", "Day", "DAY", "dAY"}) {
        SCOPED_TRACE(shift);
        const PeriodFilter filter{day, day, QString::fromUtf8(shift)};
        QString message;
        const auto totals = statistics::periodTotals(db.database(), filter, message);
        ASSERT_TRUE(totals) << message.toStdString();
        EXPECT_EQ(totals->records, 3);
        EXPECT_EQ(totals->hours, QStringLiteral("7"));
        const auto list = statistics::runQuery(db.database(), statistics::periodRecordsStatement(filter), message);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->recordCount(), 3);
        const auto ranking = statistics::faultTypeRanking(db.database(), filter, 20, message);
        ASSERT_TRUE(ranking);
        EXPECT_EQ(rowsOf(*ranking), (QList<QStringList>{{"F", "7", "3"}}));
        const auto months = statistics::monthlyFigures(db.database(), "2024", filter.shift, message);
        ASSERT_TRUE(months);
        ASSERT_EQ(months->recordCount(), 12);
        // Row 1 is February, the month of the records, and column 1 holds its hours.
        EXPECT_EQ(months->text(1, 1), QStringLiteral("7"));
    }
}

TEST_P(StatisticsQueriesOnBothEngines, YearsFromTheData)
{
    test::TestDatabase db(GetParam());
    QString message;
    // An empty table gives no years; the choices are then just the current year, which is also
    // where the chooser starts.
    auto years = statistics::yearsWithRecords(db.database(), message);
    ASSERT_TRUE(years) << message.toStdString();
    EXPECT_TRUE(years->isEmpty());
    EXPECT_EQ(statistics::yearChoices(*years, 2026), QStringList{"2026"});
    EXPECT_EQ(statistics::startingYear(*years, 2026), 2026);

    for (const QDate &d : {QDate(2019, 12, 31), QDate(2021, 1, 1), QDate(2021, 7, 7), QDate(2003, 5, 5)})
        db.addRecord(d, "A", "F", 1);
    years = statistics::yearsWithRecords(db.database(), message);
    ASSERT_TRUE(years);
    // Distinct years, newest first; 2021 appears once though two records fall in it.
    EXPECT_EQ(*years, (QList<int>{2021, 2019, 2003}));
    const struct {
        const char *name;
        int currentYear;
        QStringList choices;
        int start;
    } cases[] = {
        {"this year has no records yet", 2026, {"2026", "2021", "2019", "2003"}, 2021},
        {"this year has records", 2021, {"2021", "2019", "2003"}, 2021},
        {"the clock is behind the data", 2010, {"2021", "2019", "2010", "2003"}, 2021},
    };
    // The current year joins the choices at its place in descending order unless already present.
    // The chooser starts at the newest year with records, 2021, even when the clock says 2026 or
    // 2010.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statistics::yearChoices(*years, c.currentYear), c.choices);
        EXPECT_EQ(statistics::startingYear(*years, c.currentYear), c.start);
    }
}

// Both forms of a grouped statement (read by date, or grouped in index order) give the same groups.
TEST_P(StatisticsQueriesOnBothEngines, ShortAndLongFormsAgree)
{
    PeriodFixture f(GetParam());
    // A lower-case equipment number and a Latin shift spelt Night, so the NIGHT case has a row to
    // match in either form.
    f.db.addRecord(QDate(2024, 1, 20), QStringLiteral("a"), QStringLiteral("F2"), 0.5, 3, QStringLiteral("Night"));
    // Rows are sorted before comparing, since the two forms may return groups in different orders.
    const auto sortedRows = [](const db::RecordSet &records) {
        QList<QStringList> rows = rowsOf(records);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const struct {
        const char *name;
        PeriodFilter filter;
    } cases[] = {
        {"every shift", {QDate(2024, 1, 1), QDate(2024, 2, 29), kAll}},
        {"one shift", {QDate(2024, 1, 1), QDate(2024, 3, 1), kNight}},
        {"a shift in another case", {QDate(2023, 1, 1), QDate(2024, 12, 31), QStringLiteral("NIGHT")}},
        {"nothing", {QDate(2030, 1, 1), QDate(2030, 12, 31), kAll}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        using statistics::PeriodReach;
        const auto typesShort = statistics::runQuery(f.db.database(), statistics::faultTypeCountsStatement(c.filter, PeriodReach::Short), message);
        const auto typesLong = statistics::runQuery(f.db.database(), statistics::faultTypeCountsStatement(c.filter, PeriodReach::Long), message);
        ASSERT_TRUE(typesShort && typesLong) << message.toStdString();
        EXPECT_EQ(sortedRows(*typesShort), sortedRows(*typesLong));
        // Equipment counts take only the dates, so every case compares all shifts.
        const auto equipmentShort = statistics::runQuery(
            f.db.database(), statistics::equipmentCountsStatement(c.filter.start, c.filter.end, PeriodReach::Short), message);
        const auto equipmentLong = statistics::runQuery(
            f.db.database(), statistics::equipmentCountsStatement(c.filter.start, c.filter.end, PeriodReach::Long), message);
        ASSERT_TRUE(equipmentShort && equipmentLong) << message.toStdString();
        EXPECT_EQ(sortedRows(*equipmentShort), sortedRows(*equipmentLong));
    }
}

TEST(StatisticsQueries, PeriodReachChoosesTheIndex)
{
    using statistics::Grouping;
    using statistics::PeriodReach;
    // Ten years of data, 2015 to 2024. The cases place the switch to the long form between six and
    // nine months of overlap for fault types, and between nine and twelve months for equipment.
    const QDate first(2015, 1, 1), last(2024, 12, 31);
    const struct {
        const char *name;
        QDate start, end;
        PeriodReach types, equipment;
    } cases[] = {
        {"all the data", first, last, PeriodReach::Long, PeriodReach::Long},
        {"beyond the data on both sides", QDate(2000, 1, 1), QDate(2030, 1, 1), PeriodReach::Long, PeriodReach::Long},
        {"three years of ten", QDate(2020, 1, 1), QDate(2022, 12, 31), PeriodReach::Long, PeriodReach::Long},
        {"one year of ten", QDate(2020, 1, 1), QDate(2020, 12, 31), PeriodReach::Long, PeriodReach::Long},
        {"nine months: names sort dearer than numbers", QDate(2020, 1, 1), QDate(2020, 9, 30), PeriodReach::Long,
         PeriodReach::Short},
        {"half a year", QDate(2020, 1, 1), QDate(2020, 6, 30), PeriodReach::Short, PeriodReach::Short},
        {"a month", QDate(2020, 1, 1), QDate(2020, 1, 31), PeriodReach::Short, PeriodReach::Short},
        {"a year mostly outside the data", QDate(2024, 10, 1), QDate(2025, 9, 30), PeriodReach::Short, PeriodReach::Short},
        {"outside the data", QDate(2030, 1, 1), QDate(2031, 1, 1), PeriodReach::Short, PeriodReach::Short},
    };
    // The overlap with the data decides, not the length: October 2024 to September 2025 is a year
    // long, but only three months of it fall inside, so both groupings stay short.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statistics::periodReach(c.start, c.end, first, last, Grouping::FaultTypes), c.types);
        EXPECT_EQ(statistics::periodReach(c.start, c.end, first, last, Grouping::Equipment), c.equipment);
    }
    // Invalid first and last dates stand for a table without data, and then the short form is
    // chosen.
    EXPECT_EQ(statistics::periodReach(first, last, QDate(), QDate(), Grouping::FaultTypes), PeriodReach::Short)
        << "no data";
}

TEST_P(StatisticsQueriesOnBothEngines, SummedHoursCarryNoBinaryNoise)
{
    test::TestDatabase db(GetParam());
    db.addFaultType("F");
    // 20000 records of 0.0 to 9.6 hours: their running sum drifts beyond fifteen digits.
    QSqlQuery fill(db.database());
    ASSERT_TRUE(fill.exec(QStringLiteral(
        "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "SELECT '2024-07-01', '白班', 'E', 'F', (i % 97) / 10.0, 1 FROM n")));
    // i % 97 cycles through 0 to 96, summing 4656 per cycle. 206 full cycles give 959136, and the
    // last 18 values (1 to 18) add 171. So the hours total 959307 / 10 = 95930.7 over 20000
    // records.
    QString message;
    const QDate day(2024, 7, 1);
    const auto types = statistics::faultTypeRanking(db.database(), {day, day, kAll}, 20, message);
    const auto ranking = statistics::equipmentRanking(db.database(), day, day, message);
    ASSERT_TRUE(ranking);
    // byHours is copied into an optional so it fits the same all-present check as the other
    // results.
    const std::optional<db::RecordSet> equipment = ranking->byHours;
    const auto months = statistics::monthlyFigures(db.database(), "2024", kAll, message);
    const auto totals = statistics::periodTotals(db.database(), {day, day, kAll}, message);
    ASSERT_TRUE(types && equipment && months && totals);
    // The stored values themselves, as a grid bound to the result shows them.
    const struct {
        const char *name;
        const db::RecordSet *result;
        qint64 row;
    } shown[] = {{"types", &*types, 0}, {"equipment", &*equipment, 0}, {"July", &*months, 6}};
    for (const auto &c : shown) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result->text(c.row, 1), QStringLiteral("95930.7"));
        EXPECT_EQ(c.result->text(c.row, 2), QStringLiteral("20000"));
    }
    // The ranking's own total and periodTotals must show the same rounded text as the grids.
    EXPECT_EQ(ranking->hours, QStringLiteral("95930.7"));
    EXPECT_EQ(totals->hours, QStringLiteral("95930.7"));
}

TEST(StatisticsQueries, Texts)
{
    EXPECT_EQ(statistics::recordCountCaption(0), QStringLiteral("共有记录:  0 条"));
    // The shift text, the all-shift value included, goes into the chart title as is.
    EXPECT_EQ(statistics::annualChartTitle("2006", kNight), QStringLiteral("2006年月度夜班故障频率图表"));
    EXPECT_EQ(statistics::annualChartTitle("2006", kAll), QStringLiteral("2006年月度所有故障频率图表"));
    EXPECT_EQ(statistics::noAnnualRecordsMessage("2015"), QStringLiteral("抱歉！无2015年度故障统计记录!"));
}

// Every statement reads the index it was written for: the period list, its count and sums from the
// date index alone; long periods grouped in index order without a temporary sort.
TEST(StatisticsQueries, QueryPlansUseTheIntendedIndexes)
{
    // EXPLAIN QUERY PLAN is SQLite syntax, so this test runs on SQLite alone.
    test::TestDatabase db(db::Engine::SQLite);
    db.addFaultType("F");
    // Fifty weekly records from 2024-01-01 over five equipment numbers, E0 to E4, with alternating
    // shifts, so March 2024 holds a few rows of each.
    for (int i = 0; i < 50; ++i)
        db.addRecord(QDate(2024, 1, 1).addDays(i * 7), QStringLiteral("E%1").arg(i % 5), "F", 1, 1, i % 2 ? kDay : kNight);
    const QDate start(2024, 3, 1), end(2024, 3, 31);
    const PeriodFilter all{start, end, kAll}, night{start, end, kNight};
    // Substrings of SQLite plan details: the covering date index, and full scans in the order of
    // the type and equipment indexes.
    const QString byDate = QStringLiteral("USING COVERING INDEX 故障登记表_日期_全部");
    const QString byType = QStringLiteral("SCAN 故障登记表 USING COVERING INDEX 故障登记表_故障名称_设备编号_日期_时间_次数");
    const QString byEquipment = QStringLiteral("SCAN 故障登记表 USING COVERING INDEX 故障登记表_设备编号_日期_时间_次数");
    using statistics::PeriodReach;
    const struct {
        const char *name;
        statistics::BoundStatement statement;
        QString expected;
        // True where a temporary B-tree for ordering or grouping may appear in the plan.
        bool sortAllowed;
    } cases[] = {
        {"period list", statistics::periodRecordsStatement(all), byDate, false},
        {"period list of a shift", statistics::periodRecordsStatement(night), byDate, false},
        {"period totals", statistics::periodTotalsStatement(all), byDate, false},
        {"period totals of a shift", statistics::periodTotalsStatement(night), byDate, false},
        {"short type ranking", statistics::faultTypeCountsStatement(all, PeriodReach::Short), byDate, true},
        {"short type ranking of a shift", statistics::faultTypeCountsStatement(night, PeriodReach::Short), byDate, true},
        {"long type ranking", statistics::faultTypeCountsStatement(all, PeriodReach::Long), byType, false},
        {"long type ranking of a shift", statistics::faultTypeCountsStatement(night, PeriodReach::Long), byType, false},
        {"short equipment ranking", statistics::equipmentCountsStatement(start, end, PeriodReach::Short), byDate, true},
        {"long equipment ranking", statistics::equipmentCountsStatement(start, end, PeriodReach::Long), byEquipment, false},
        {"history", statistics::equipmentHistoryStatement("E1", start, end),
         QStringLiteral("SEARCH 故障登记表 USING INDEX 故障登记表_设备编号_日期_时间_次数"), true},
        {"months", statistics::monthlyFiguresStatement(2024, kAll), byDate, true},
        {"months of a shift", statistics::monthlyFiguresStatement(2024, kNight), byDate, true},
        {"period list count", {statistics::periodRecordsSelection(night).countText(), statistics::periodRecordsSelection(night).values},
         byDate, false},
        {"period list page after a known row",
         {statistics::periodRecordsSelection(all).pageText(false, true),
          statistics::periodRecordsSelection(all).values + QVariantList{QStringLiteral("2024-03-05"), 9, 256, 0}},
         byDate, false},
        {"period list of a shift, page before a known row",
         {statistics::periodRecordsSelection(night).pageText(true, true),
          statistics::periodRecordsSelection(night).values + QVariantList{QStringLiteral("2024-03-05"), 9, 256, 0}},
         byDate, false},
        {"period list, last page", {statistics::periodRecordsSelection(all).pageText(true, false),
                                    statistics::periodRecordsSelection(all).values + QVariantList{256, 0}},
         byDate, false},
        {"history page after a known row",
         {statistics::equipmentHistorySelection("E1", start, end).pageText(false, true),
          QVariantList{QStringLiteral("E1"), dateText(start), dateText(end), QStringLiteral("2024-03-05"), 9, 256, 0}},
         QStringLiteral("SEARCH 故障登记表 USING INDEX 故障登记表_设备编号_日期_时间_次数"), true},
        {"year step", {QString::fromUtf8(statistics::kLastDayBefore), {QStringLiteral("2025-01-01")}}, byDate, false},
        {"data span", {QString::fromUtf8(statistics::kDataSpan), {}}, byDate, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSqlQuery plan(db.database());
        // Binds the statement's values in order, as the real query does, so the planner sees the
        // same statement.
        ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + c.statement.text));
        for (const QVariant &value : c.statement.values)
            plan.addBindValue(value);
        ASSERT_TRUE(plan.exec());
        QStringList details;
        while (plan.next())
            details << plan.value(3).toString();
        const QString text = details.join(u'\n');
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        for (const QString &detail : details) {
            // Only the catalogue may be read whole (200 rows, after grouping).
            EXPECT_FALSE(detail == QStringLiteral("SCAN 故障登记表")) << text.toStdString();
        }
        // Statements meant to read in index order must not build a temporary B-tree.
        if (!c.sortAllowed) {
            EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
        }
    }
}

TEST(StatisticsQueries, SumsThatOutgrowSixtyFourBitsNameThePeriod)
{
    test::TestDatabase database;
    database.addFaultType(QStringLiteral("漏油"));
    // Written by another program: counts far beyond what entry accepts.
    for (int i = 0; i < 2; ++i)
        database.addRecord(QDate(2024, 5, 2 + i), QStringLiteral("A01"), QStringLiteral("漏油"), 1,
                           std::numeric_limits<qint64>::max(), QStringLiteral("白班"));
    const QDate start(2024, 5, 1);
    const QDate end(2024, 5, 31);
    // Each function below must fail and leave exactly this message.
    const QString expected = statistics::periodOverflowMessage(start, end);
    EXPECT_TRUE(expected.contains(QStringLiteral("2024-05-01 至 2024-05-31")));
    const PeriodFilter filter{start, end, QString::fromUtf8(statistics::kAllShifts)};
    QString message;
    EXPECT_FALSE(statistics::periodTotals(database.database(), filter, message));
    EXPECT_EQ(message, expected);
    EXPECT_FALSE(statistics::faultTypeCounts(database.database(), filter, message));
    EXPECT_EQ(message, expected);
    EXPECT_FALSE(statistics::equipmentRanking(database.database(), start, end, message));
    EXPECT_EQ(message, expected);
    EXPECT_FALSE(statistics::monthlyFigures(database.database(), QStringLiteral("2024"), QString::fromUtf8(statistics::kAllShifts), message));
    // Monthly figures report the whole year, January 1 to December 31, as their period.
    EXPECT_EQ(message, statistics::periodOverflowMessage(QDate(2024, 1, 1), QDate(2024, 12, 31)));
}

// Suite names carry the engine name from test::engineName.
INSTANTIATE_TEST_SUITE_P(BothEngines, StatisticsQueriesOnBothEngines,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });
