/*
 * Tests CycleWorkTable directly, without a database. tableOf appends Records in order through
 * AppendCycleRecord with one fault type and minimum interval, then BuildCycleResultRow summarises
 * the table for a maintenance cycle T and a row number. A record gets a cycle only from the row
 * just before it, with the same fault type and equipment in either letter case, when the gap
 * reaches the minimum. The stoppage counts the first row's hours plus each cycle row's, rounded
 * half to even after every addition. The tests pin down rows, rounding, reset, headings and column
 * widths.
 */
#include "analysis/CycleStatistics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorin::analysis;

namespace {

struct Record {
    const char *equipment;
    int day; // days after 2024-01-01
    double hours;
};

// Strings as cells() gives them, so every case compares a whole row as text.
struct Expected {
    const char *meanCycle = ""; // "" when no row is expected
    const char *meanStop = "";
    const char *shortest = "";
    const char *longest = "";
    const char *sampleSize = "";
    const char *ratio = "";
    const char *mark = "";
};

const QDate kDay0(2024, 1, 1);

// Records are appended in the given order and are not sorted, so each case controls which row
// comes just before which.
CycleWorkTable tableOf(const std::vector<Record> &records, double minInterval, const QString &faultType = QStringLiteral("F"))
{
    CycleWorkTable table;
    for (const Record &record : records)
        table.AppendCycleRecord(faultType, QString::fromUtf8(record.equipment), kDay0.addDays(record.day), record.hours,
                                minInterval);
    return table;
}

// Fills the fields in CycleResultRow's order, with the fault type fixed at F to match tableOf's
// default.
CycleResultRow rowOf(const char *id, const Expected &e)
{
    return {QString::fromUtf8(id),           QStringLiteral("F"),
            QString::fromUtf8(e.meanCycle),  QString::fromUtf8(e.meanStop),
            QString::fromUtf8(e.shortest),   QString::fromUtf8(e.longest),
            QString::fromUtf8(e.sampleSize), QString::fromUtf8(e.ratio),
            QString::fromUtf8(e.mark)};
}

} // namespace

TEST(CycleStatistics, WorkedExample)
{
    // The fixture's 轴承磨损 records, with A-1 and B-2 as A and B, day 0 as Jan 1 and minimum 3.
    const CycleWorkTable table = tableOf({{"A", 0, 2}, {"A", 1, 1}, {"A", 9, 3}, {"A", 19, 4}, {"B", 4, 5}, {"B", 14, 6}}, 3);
    ASSERT_EQ(table.rowCount(), 6);
    // Row 1 is within 3 days of row 0 and gets no cycle, yet row 2's 8 days are measured from row
    // 1, not row 0. Row 4 starts B and has none.
    const std::optional<qint64> cycles[] = {std::nullopt, std::nullopt, 8, 10, std::nullopt, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.row(i).cycleDays, cycles[i]) << i;

    // The arguments are the fault type, T and the row number given to ID; sample 4 is the first
    // row plus three cycles.
    const std::optional<CycleResultRow> row = table.BuildCycleResultRow(QStringLiteral("F"), 14, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cells(), (QStringList{"1", "F", "9天", "3小时", "8天", "10天", "4", "0T", "X"}));
}

TEST(CycleStatistics, EdgeCases)
{
    // Some traces: 1.4 rounds to 1 and 1 + 0.5 = 1.5 rounds to 2, while 0.5 rounds to 0 and 0 +
    // 1.4 to 1. Cycles 40, 5 and 20 give 65/3, shown as 21天, and 21/14 gives 1T. A gap of 3 under
    // a minimum of 3.5 leaves no cycle and so no row. 40000/14 gives 2857T.
    const struct {
        const char *name;
        std::vector<Record> records;
        double minInterval;
        double cycle;
        Expected expected;
    } cases[] = {
        {"same-day repeat, minimum 1: no cycle", {{"A", 0, 1}, {"A", 0, 1}}, 1, 14, {""}},
        {"same-day repeat, minimum 0: a 0-day cycle that is the last one", {{"A", 0, 1}, {"A", 0, 1}}, 0, 14, {""}},
        {"0-day cycle last after a real one", {{"A", 0, 1}, {"A", 10, 1}, {"A", 10, 1}}, 0, 14, {""}},
        {"0-day cycle first, real one last", {{"A", 0, 1}, {"A", 0, 1}, {"A", 10, 1}}, 0, 14,
         {"5天", "1小时", "0天", "10天", "3", "0T", "X"}},
        {"day 1, 2, 10 with minimum 3: one cycle of 8, hours of day 1 and 10",
         {{"A", 0, 1}, {"A", 1, 100}, {"A", 9, 4}}, 3, 14, {"8天", "2小时", "8天", "8天", "2", "0T", "X"}},
        {"two equipment, one record each", {{"A", 0, 1}, {"B", 5, 1}}, 3, 14, {""}},
        {"first record of a later equipment: no cycle, hours not counted",
         {{"A", 0, 1}, {"A", 10, 2}, {"B", 0, 100}, {"B", 10, 3}}, 3, 14, {"10天", "2小时", "10天", "10天", "3", "0T", "X"}},
        {"mean cycle equal to T", {{"A", 0, 1}, {"A", 14, 1}}, 3, 14, {"14天", "1小时", "14天", "14天", "2", "1T", "V"}},
        {"mean cycle one day below T", {{"A", 0, 1}, {"A", 13, 1}}, 3, 14, {"13天", "1小时", "13天", "13天", "2", "0T", "X"}},
        {"30 days with T 14", {{"A", 0, 1}, {"A", 30, 1}}, 3, 14, {"30天", "1小时", "30天", "30天", "2", "2T", "V"}},
        {"fractional T", {{"A", 0, 1}, {"A", 29, 1}}, 3, 14.5, {"29天", "1小时", "29天", "29天", "2", "2T", "V"}},
        {"gap equal to the minimum counts", {{"A", 0, 1}, {"A", 3, 1}}, 3, 14, {"3天", "1小时", "3天", "3天", "2", "0T", "X"}},
        {"fractional minimum compares as a real number", {{"A", 0, 1}, {"A", 3, 1}}, 3.5, 14, {""}},
        {"hours 0.5, 1.5, 2.5: stop 0, 2, 4", {{"A", 0, 0.5}, {"A", 10, 1.5}, {"A", 20, 2.5}}, 3, 14,
         {"10天", "1小时", "10天", "10天", "3", "0T", "X"}},
        {"rounded at every addition: 1.4 then 0.5 gives 2", {{"A", 0, 1.4}, {"A", 10, 0.5}}, 3, 14,
         {"10天", "1小时", "10天", "10天", "2", "0T", "X"}},
        {"rounded at every addition: 0.5 then 1.4 gives 1", {{"A", 0, 0.5}, {"A", 10, 1.4}}, 3, 14,
         {"10天", "0小时", "10天", "10天", "2", "0T", "X"}},
        {"halves go to even: 0.5 and 0.5 leave stop at 0", {{"A", 0, 0.5}, {"A", 10, 0.5}}, 3, 14,
         {"10天", "0小时", "10天", "10天", "2", "0T", "X"}},
        {"mean cycle rounded down", {{"A", 0, 1}, {"A", 10, 1}, {"A", 21, 1}}, 3, 14, {"10天", "1小时", "10天", "11天", "3", "0T", "X"}},
        {"shortest and longest over equipment", {{"A", 0, 1}, {"A", 40, 1}, {"B", 0, 1}, {"B", 5, 1}, {"B", 25, 1}}, 3, 14,
         {"21天", "1小时", "5天", "40天", "4", "1T", "V"}},
        {"letter case does not split an equipment", {{"A", 0, 1}, {"a", 10, 1}}, 3, 14,
         {"10天", "1小时", "10天", "10天", "2", "0T", "X"}},
        {"no 16-bit limit on a cycle", {{"A", 0, 1}, {"A", 40000, 1}}, 3, 14, {"40000天", "1小时", "40000天", "40000天", "2", "2857T", "V"}},
        {"no 16-bit limit on hours", {{"A", 0, 40000}, {"A", 10, 30000}}, 3, 14, {"10天", "35000小时", "10天", "10天", "2", "0T", "X"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CycleWorkTable table = tableOf(c.records, c.minInterval);
        const std::optional<CycleResultRow> row = table.BuildCycleResultRow(QStringLiteral("F"), c.cycle, 1);
        if (*c.expected.meanCycle == 0) {
            EXPECT_FALSE(row) << c.name;
            continue;
        }
        ASSERT_TRUE(row) << c.name;
        EXPECT_EQ(row->cells(), rowOf("1", c.expected).cells()) << c.name;
    }
}

TEST(CycleStatistics, ManyRowsPassTheOld16BitLimits)
{
    CycleWorkTable table;
    // 40001 records one day apart with minimum 1 give 40000 cycles of 1 day, above the signed
    // 16-bit range. With T 1 the ratio is 1T, and the row number 40000 is carried through as well.
    constexpr int kRecords = 40001;
    for (int i = 0; i < kRecords; ++i)
        table.AppendCycleRecord(QStringLiteral("F"), QStringLiteral("A"), kDay0.addDays(i), 1, 1);
    const std::optional<CycleResultRow> row = table.BuildCycleResultRow(QStringLiteral("F"), 1, 40000);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ID, QStringLiteral("40000"));
    EXPECT_EQ(row->tjybsl, QStringLiteral("40001"));
    EXPECT_EQ(row->pjtjsj, QStringLiteral("1小时")); // stop 40001 over 40001 rows
    EXPECT_EQ(row->lbgx, QStringLiteral("1T"));
}

TEST(CycleStatistics, ResetEmptiesAndRowCarriesItsNumberAndName)
{
    CycleWorkTable table = tableOf({{"A", 0, 1}, {"A", 10, 1}}, 3, QStringLiteral("电机过热"));
    // The row takes its number and fault type from the arguments, so 7 and 电机过热 appear as given.
    std::optional<CycleResultRow> row = table.BuildCycleResultRow(QStringLiteral("电机过热"), 14, 7);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ID, QStringLiteral("7"));
    EXPECT_EQ(row->gzlx, QStringLiteral("电机过热"));

    // After a reset the table has no rows, so building gives no row at all.
    table.ResetCycleWorkTable();
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_FALSE(table.BuildCycleResultRow(QStringLiteral("F"), 14, 1));
    // After a reset the first record starts afresh: it has no cycle to the old rows.
    table.AppendCycleRecord(QStringLiteral("F"), QStringLiteral("A"), kDay0.addDays(30), 1, 3);
    EXPECT_FALSE(table.row(0).cycleDays);
}

TEST(CycleStatistics, ComparesWithTheRowJustBefore)
{
    // Another fault type or equipment in between breaks the chain.
    CycleWorkTable table;
    table.AppendCycleRecord(QStringLiteral("F"), QStringLiteral("A"), kDay0, 1, 3);
    table.AppendCycleRecord(QStringLiteral("G"), QStringLiteral("A"), kDay0.addDays(10), 1, 3);
    table.AppendCycleRecord(QStringLiteral("G"), QStringLiteral("B"), kDay0.addDays(20), 1, 3);
    table.AppendCycleRecord(QStringLiteral("G"), QStringLiteral("B"), kDay0.addDays(26), 1, 3);
    EXPECT_FALSE(table.row(1).cycleDays);
    EXPECT_FALSE(table.row(2).cycleDays);
    // Row 3 gets 6 days from row 2, not 16 from row 1. Rows 1 and 2 each differ from the row
    // before them, so neither has a cycle.
    EXPECT_EQ(table.row(3).cycleDays, 6);
}

TEST(CycleStatistics, MaintenanceCycleNotAboveZeroGivesNoRow)
{
    const CycleWorkTable table = tableOf({{"A", 0, 1}, {"A", 30, 1}}, 3);
    // A maintenance cycle of zero or below gives no row even with a valid 30-day cycle, while a
    // positive fraction such as 0.5 still gives one.
    for (const double cycle : {0.0, -14.0})
        EXPECT_FALSE(table.BuildCycleResultRow(QStringLiteral("F"), cycle, 1)) << cycle;
    EXPECT_TRUE(table.BuildCycleResultRow(QStringLiteral("F"), 0.5, 1));
}

TEST(CycleStatistics, HeadingsFieldsAndWidths)
{
    EXPECT_EQ(cycleResultHeadings(), (QStringList{"序号", "故障类型", "平均故障周期", "平均停机时间", "最短故障周期",
                                                  "最长故障周期", "统计样本数量", "比例关系", "是否受控"}));
    EXPECT_EQ(cycleResultFieldNames(),
              (QStringList{"ID", "gzlx", "pjgzzq", "pjtjsj", "mingzzq", "maxgzzq", "tjybsl", "lbgx", "sk"}));
    // One width in twips for each of the nine columns, in heading order.
    const std::array<int, 9> widths = {600, 2400, 1300, 1300, 1300, 1300, 1300, 1000, 1000};
    EXPECT_EQ(kCycleResultColumnWidthsTwips, widths);
    const CycleResultRow row{"1", "F", "9天", "3小时", "8天", "10天", "4", "0T", "X"};
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(row.cell(column), row.cells().at(column));
    // cell(9) is one past the last of the nine columns and must give an empty string.
    EXPECT_TRUE(row.cell(9).isEmpty());
}
