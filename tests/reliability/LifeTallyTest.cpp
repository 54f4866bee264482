#include "reliability/LifeTally.h"
#include "reliability/TruncatedWeibull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quorin::reliability;

// Counted (whole days in a narrow span) or sorted (fractions, a wide span), the tally is the distinct
// values ascending with their counts, and expands back to the sorted values.
TEST(LifeTally, DistinctValuesWithTheirCounts)
{
    struct Case {
        const char *name;
        std::vector<double> values;
        std::vector<double> distinct;
        std::vector<double> counts;
    };
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"whole days", {30, 8, 10, 8, 8, 30, 9}, {8, 9, 10, 30}, {3, 1, 1, 2}},
        {"negative whole days", {-2, 5, -2}, {-2, 5}, {2, 1}},
        {"whole days past the counted ones", {70000, 3, 70000}, {3, 70000}, {1, 2}},
        {"fractions", {2.5, 7.25, 2.5, 0.5}, {0.5, 2.5, 7.25}, {1, 2, 1}},
        {"a wide span", {1e9, 3, 1e9, 3}, {3, 1e9}, {2, 2}},
        {"an infinity", {5, INFINITY, 5}, {5, INFINITY}, {2, 1}},
    };
    for (const Case &c : cases) {
        const LifeTally tally = tallyOf(c.values);
        EXPECT_EQ(tally.values, c.distinct) << c.name;
        EXPECT_EQ(tally.counts, c.counts) << c.name;
        EXPECT_EQ(tally.size, double(c.values.size())) << c.name;
        std::vector<double> sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(tally.expanded(), sorted) << c.name;
    }
}

// A value that is not a number stays in the tally (last), so the fits see it and refuse the sample.
TEST(LifeTally, NotANumberIsKept)
{
    const LifeTally tally = tallyOf({4, NAN, 4, 1});
    ASSERT_EQ(tally.values.size(), 3u);
    EXPECT_EQ(tally.values[0], 1);
    EXPECT_EQ(tally.values[1], 4);
    EXPECT_EQ(tally.counts[1], 2);
    EXPECT_TRUE(std::isnan(tally.values[2]));
    EXPECT_EQ(tally.size, 4);
    EXPECT_FALSE(fitTruncatedWeibull(TalliedLives{tallyOf({4, NAN, 4, 1, 9, 12}), {}, 0.5}));
    EXPECT_FALSE(fitTruncatedRegression(TalliedLives{tallyOf({4, 6, 4, 1, 9, 12}), tallyOf({NAN}), 0.5}));
    EXPECT_TRUE(fitTruncatedRegression(TalliedLives{tallyOf({4, 6, 4, 1, 9, 12}), tallyOf({7}), 0.5}));
}
