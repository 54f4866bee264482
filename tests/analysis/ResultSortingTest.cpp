/*
 * Checks that SortResultTable orders cycle result rows in place by any of the nine column keys, in
 * both directions, moving whole rows. Unknown keys and out-of-range column numbers must leave the
 * rows untouched. productionRows gives five rows whose IDs follow production order. The tests
 * reverse these rows before sorting, so ties that are broken by ID can be told apart from ties
 * left in the order found. cycleSortColumn maps a Chinese key, or an upper-cased field name, to
 * its column index.
 */
#include "analysis/ResultSorting.h"

#include <gtest/gtest.h>

using namespace quorin::analysis;

namespace {

// Five rows in production order (ID 1..5), with a cell of every kind in every column.
QList<CycleResultRow> productionRows()
{
    return {
        {"1", "轴承磨损", "9天", "3小时", "8天", "10天", "4", "0T", "X"},
        {"2", "电机过热", "30天", "12小时", "30天", "30天", "2", "2T", "V"},
        {"3", "Leak", "10天", "3小时", "2天", "9天", "12", "10T", "V"},
        {"4", "皮带断裂", "9天", "0小时", "9天", "100天", "4", "0T", "X"},
        {"5", "abc", "100天", "1小时", "10天", "10天", "3", "1T", "V"},
    };
}

// Reduces rows to their IDs in list order, so a sort outcome can be compared as a plain list.
QStringList idsOf(const QList<CycleResultRow> &rows)
{
    QStringList ids;
    for (const CycleResultRow &row : rows)
        ids << row.ID;
    return ids;
}

} // namespace

TEST(ResultSorting, EveryKindOfColumnBothWays)
{
    // Worked case: the 平均故障周期 values are 9, 30, 10, 9 and 100 days and compare as numbers, so
    // ascending gives 1,4,3,2,5 and descending gives 5,2,3,1,4, with the tie at 9 kept as 1 then 4
    // both ways. For 比例关系, 10T sorts after 2T, which shows that numeric order is used and not text
    // order.
    const struct {
        const char *key;
        QStringList ascending;
        QStringList descending; // ties keep production order in both directions
    } cases[] = {
        {"序号", {"1", "2", "3", "4", "5"}, {"5", "4", "3", "2", "1"}},
        // The lists' order: Chinese by pinyin (dian, pi, zhou), then Latin letters ignoring case.
        {"故障类型", {"2", "4", "1", "5", "3"}, {"3", "5", "1", "4", "2"}},
        {"平均故障周期", {"1", "4", "3", "2", "5"}, {"5", "2", "3", "1", "4"}},
        {"平均停机时间", {"4", "5", "1", "3", "2"}, {"2", "1", "3", "5", "4"}},
        {"最短故障周期", {"3", "1", "4", "5", "2"}, {"2", "5", "4", "1", "3"}},
        {"最长故障周期", {"3", "1", "5", "2", "4"}, {"4", "2", "1", "5", "3"}},
        {"统计样本数量", {"2", "5", "1", "4", "3"}, {"3", "1", "4", "5", "2"}},
        {"比例关系", {"1", "4", "5", "2", "3"}, {"3", "2", "5", "1", "4"}},
        {"是否受控", {"2", "3", "5", "1", "4"}, {"1", "4", "2", "3", "5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        for (const auto &[direction, expected] : {std::pair{SortDirection::Ascending, c.ascending},
                                                   std::pair{SortDirection::Descending, c.descending}}) {
            QList<CycleResultRow> rows = productionRows();
            std::reverse(rows.begin(), rows.end()); // ties follow the IDs, not the order found
            // Sorts the list in place. The reversed start means a stable sort alone would put 4
            // before 1 in a tie, so the expected lists prove the tie falls back to ID.
            SortResultTable(rows, key, direction);
            EXPECT_EQ(idsOf(rows), expected) << c.key << (direction == SortDirection::Ascending ? " asc" : " desc");
        }
    }
}

TEST(ResultSorting, RowsMoveWholeAndKeepTheirIds)
{
    QList<CycleResultRow> rows = productionRows();
    SortResultTable(rows, QStringLiteral("平均故障周期"), SortDirection::Descending);
    const QList<CycleResultRow> original = productionRows();
    // Each sorted row must equal some original row, so no cell has been moved from one row to
    // another.
    for (const CycleResultRow &row : rows)
        EXPECT_TRUE(original.contains(row)) << row.ID.toStdString();
    EXPECT_EQ(rows.size(), original.size());
    SortResultTable(rows, QStringLiteral("序号"), SortDirection::Ascending);
    EXPECT_EQ(rows, original); // 序号 ascending restores production order
}

TEST(ResultSorting, KeysAndUnknownKeys)
{
    EXPECT_EQ(cycleSortKeys(), (QStringList{"序号", "故障类型", "平均故障周期", "平均停机时间", "最短故障周期",
                                            "最长故障周期", "统计样本数量", "比例关系", "是否受控"}));
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(cycleSortColumn(cycleSortKeys().at(column)), column);
        // An upper-cased field name resolves to the same column as the Chinese key at that
        // position.
        EXPECT_EQ(cycleSortColumn(cycleResultFieldNames().at(column).toUpper()), column);
    }
    // 周期 is only part of several keys, so a partial match must not find any column.
    EXPECT_FALSE(cycleSortColumn(QStringLiteral("周期")));

    QList<CycleResultRow> rows = productionRows();
    std::reverse(rows.begin(), rows.end());
    const QList<CycleResultRow> before = rows;
    SortResultTable(rows, QStringLiteral("周期"), SortDirection::Ascending);
    EXPECT_EQ(rows, before);
    // Index 9 is one past the last column, so the overload that takes an index also leaves the
    // rows as they were.
    SortResultTable(rows, 9, SortDirection::Ascending);
    EXPECT_EQ(rows, before);
}
