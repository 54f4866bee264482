/*
 * Checks the Laplace trend test. A `LaplaceTrend` collects each equipment's failure times together
 * with its observed length through `addEquipment`, and `statistic()` returns U once there is at
 * least one failure. `trendOf` turns U into a verdict, and `trendText` gives that verdict its
 * label.
 */
#include "reliability/LaplaceTrend.h"

#include <gtest/gtest.h>

using namespace quorin::reliability;

// Worked by hand: A observed 10 days fails at days 7 and 9, B observed 10 days at day 2.
// Σ(t − 5) = 2 + 4 − 3 = 3; √((2·100 + 1·100)/12) = 5; U = 0.6.
TEST(LaplaceTrend, HandWorkedCase)
{
    LaplaceTrend trend;
    trend.addEquipment({7, 9}, 10);
    trend.addEquipment({2}, 10);
    ASSERT_TRUE(trend.statistic());
    EXPECT_DOUBLE_EQ(*trend.statistic(), 0.6);
    EXPECT_EQ(trendOf(*trend.statistic()), Trend::None);
}

// Failures crowding the end of the period: Σ(t − 6) = 4·5 = 20 over √(4·144/12) = √48; U ≈ 2.887.
TEST(LaplaceTrend, LateFailuresAreWorsening)
{
    LaplaceTrend trend;
    trend.addEquipment({11, 11, 11, 11}, 12);
    EXPECT_NEAR(*trend.statistic(), 20 / std::sqrt(48.0), 1e-12);
    EXPECT_EQ(trendOf(*trend.statistic()), Trend::Worsening);
    // A fresh object is used so that the early failures are not pooled with the late ones.
    // Mirroring the times flips only U's sign.
    LaplaceTrend early;
    early.addEquipment({1, 1, 1, 1}, 12);
    EXPECT_NEAR(*early.statistic(), -20 / std::sqrt(48.0), 1e-12);
    EXPECT_EQ(trendOf(*early.statistic()), Trend::Improving);
}

TEST(LaplaceTrend, NoFailureNoStatistic)
{
    LaplaceTrend trend;
    EXPECT_FALSE(trend.statistic());
    // An equipment observed for 30 days with no failures still leaves the statistic empty.
    trend.addEquipment({}, 30);
    EXPECT_FALSE(trend.statistic());
}

TEST(LaplaceTrend, VerdictBoundaries)
{
    const struct {
        double u;
        Trend trend;
        const char *text;
    } cases[] = {
        {1.97, Trend::Worsening, "恶化"},  {1.96, Trend::None, "无明显趋势"}, {0, Trend::None, "无明显趋势"},
        {-1.96, Trend::None, "无明显趋势"}, {-1.97, Trend::Improving, "改善"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(trendOf(c.u), c.trend) << c.u;
        EXPECT_EQ(trendText(trendOf(c.u)), QString::fromUtf8(c.text)) << c.u;
    }
}
