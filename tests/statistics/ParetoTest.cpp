/*
 * Table-driven checks of paretoFigures cover ranking by count with shared ranks, the running
 * cumulative percent, and the vital-few flag at the 80 % cut. A separate case uses counts near the
 * qint64 limit. Each Expected row is compared in order with the returned rows. TypeCount literals
 * read as name, hours, count, as the comment "more hours than C" shows for B against C.
 */
#include "statistics/Pareto.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorin::statistics;

namespace {

// One expected output row. cumulative is a percentage, compared to within 1e-4.
struct Expected {
    int rank;
    const char *type;
    qint64 count;
    double cumulative;
    bool vital;
};

// Turns a brace list, even an empty one, into a QList<TypeCount> inside the case table.
QList<TypeCount> types(std::initializer_list<TypeCount> list)
{
    return QList<TypeCount>(list);
}

} // namespace

TEST(Pareto, RanksCumulatesAndCutsAtEightyPercent)
{
    // Worked tie case: A 50, B and C 30, D 10 make 120, so the cumulative values are 50/120 =
    // 41.6667, 80/120 = 66.6667 and 110/120 = 91.6667. B and C share rank 2 and D gets rank 4.
    // Within equal counts, order falls to more hours (B before C) and then to name ignoring case.
    const struct {
        const char *name;
        QList<TypeCount> input;
        std::vector<Expected> rows;
    } cases[] = {
        {"ties share a rank and the next rank skips",
         types({{"C", 1, 20}, {"A", 1, 40}, {"B", 2, 20}, {"D", 1, 10}, {"E", 0, 10}}),
         {{1, "A", 40, 40, true},
          {2, "B", 20, 60, true},  // more hours than C
          {2, "C", 20, 80, true},  // reaches exactly 80%: still one of the vital few
          {4, "D", 10, 90, false},
          {4, "E", 10, 100, false}}},
        {"the type that crosses the cut is vital, the next is not",
         types({{"A", 0, 70}, {"B", 0, 20}, {"C", 0, 10}}),
         {{1, "A", 70, 70, true}, {2, "B", 20, 90, true}, {3, "C", 10, 100, false}}},
        {"a tie with the last vital type is never split",
         types({{"A", 0, 50}, {"B", 3, 30}, {"C", 2, 30}, {"D", 0, 10}}),
         {{1, "A", 50, 41.6667, true},
          {2, "B", 30, 66.6667, true},
          {2, "C", 30, 91.6667, true},
          {4, "D", 10, 100, false}}},
        {"one type alone is the vital few", types({{"A", 5, 3}}), {{1, "A", 3, 100, true}}},
        {"types without occurrences are left out", types({{"A", 1, 0}, {"B", 1, 2}}), {{1, "B", 2, 100, true}}},
        {"nothing to rank", types({}), {}},
        {"equal counts and hours order by name ignoring case",
         types({{"b", 1, 1}, {"A", 1, 1}}),
         {{1, "A", 1, 50, true}, {1, "b", 1, 100, true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ParetoRow> rows = paretoFigures(c.input);
        // Sizes are compared first so the index loop cannot run past the expected vector.
        ASSERT_EQ(rows.size(), qsizetype(c.rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected &e = c.rows[size_t(i)];
            EXPECT_EQ(rows[i].rank, e.rank);
            EXPECT_EQ(rows[i].type, QString::fromUtf8(e.type));
            EXPECT_EQ(rows[i].count, e.count);
            EXPECT_NEAR(rows[i].cumulativePercent, e.cumulative, 1e-4);
            EXPECT_EQ(rows[i].vitalFew, e.vital);
        }
        if (!rows.isEmpty()) {
            // The last row must read exactly 100.0, not a sum of rounded fractions.
            EXPECT_EQ(rows.back().cumulativePercent, 100.0); // exact, not 99.999…
        }
    }
}

TEST(Pareto, HugeCountsNeitherOverflowNorMissTheCut)
{
    // qint64's maximum is odd, so big is (max - 1)/2 and A + B + C is exactly max. The total just
    // fits, but count * 100 for A alone would not fit in a qint64.
    const qint64 big = std::numeric_limits<qint64>::max() / 2;
    const QList<ParetoRow> rows = paretoFigures(types({{"A", 0, big}, {"B", 0, big}, {"C", 0, 1}}));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[1].rank, 1);
    // A alone reaches half, so B, ending just under 100 %, is still vital; C comes after the cut
    // and is not.
    EXPECT_TRUE(rows[1].vitalFew);
    EXPECT_FALSE(rows[2].vitalFew);
    EXPECT_EQ(vitalFewTypes(rows), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}
