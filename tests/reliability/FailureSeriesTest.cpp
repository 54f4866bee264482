#include "reliability/FailureSeries.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quorin::reliability;

namespace {

const QDate kDay0(2024, 1, 1);

struct SeriesCase {
    const char *name;
    std::vector<std::pair<int, double>> records; // (day after 2024-01-01, hours), in date order
    double minInterval;
    int endDay;
    std::vector<int> failureDays;
    std::vector<double> complete;
    std::vector<double> suspensions;
    double downtime;
};

} // namespace

// A life starts at a failure's last record (its last repeat: the repair that held) and ends at the
// next failure's first record, so every complete life is at least d = max(1, minimum interval) days.
// The suspension from the last record to the period end is kept only from d days on.
TEST(FailureSeries, HandWorkedTable)
{
    const SeriesCase cases[] = {
        // Jan 2 is a repeat of Jan 1: the life runs Jan 2 → Jan 10 (8 days), then 10; Jan 31 − Jan 20 = 11.
        {"life from the last repeat", {{0, 2}, {1, 1}, {9, 3}, {19, 4}}, 3, 30, {0, 9, 19}, {8, 10}, {11}, 10},
        // A repeat is measured from the record before it: one failure whose last repeat is day 6.
        {"chain of repeats", {{0, 1}, {2, 1}, {4, 1}, {6, 1}}, 3, 10, {0}, {}, {4}, 4},
        // The gap equal to the minimum interval makes a new failure; 0 days open is no suspension.
        {"gap equal to minimum", {{0, 1}, {3, 2}}, 3, 3, {0, 3}, {3}, {}, 3},
        // A suspension shorter than d says nothing a truncated fit can use: 2 < 3 is left out.
        {"short suspension left out", {{4, 1}, {28, 1}}, 3, 30, {4, 28}, {24}, {}, 2},
        {"suspension of exactly d kept", {{4, 1}, {27, 1}}, 3, 30, {4, 27}, {23}, {3}, 2},
        {"one record", {{5, 0.5}}, 3, 15, {5}, {}, {10}, 0.5},
        // A minimum interval below one day is one day: same-day records are one failure, any later day is not.
        {"same day without minimum", {{0, 1}, {0, 2}, {1, 3}}, 0, 7, {0, 1}, {1}, {6}, 6},
        {"no records", {}, 3, 30, {}, {}, {}, 0},
    };
    for (const SeriesCase &c : cases) {
        std::vector<FaultRecord> records;
        for (const auto &[day, hours] : c.records)
            records.push_back({kDay0.addDays(day), hours});
        const FailureSeries series = buildFailureSeries(records, c.minInterval, kDay0.addDays(c.endDay));
        std::vector<int> failureDays;
        for (const QDate &date : series.failureDates)
            failureDays.push_back(int(kDay0.daysTo(date)));
        EXPECT_EQ(failureDays, c.failureDays) << c.name;
        EXPECT_EQ(series.completeDays, c.complete) << c.name;
        EXPECT_EQ(series.suspensionDays, c.suspensions) << c.name;
        EXPECT_DOUBLE_EQ(series.downtimeHours, c.downtime) << c.name;
        EXPECT_EQ(series.recordCount, qint64(c.records.size())) << c.name;
        EXPECT_EQ(series.failureCount(), qint64(c.failureDays.size())) << c.name;
    }
}

// A renewal (preventive replacement) ends the running life as a suspension and starts a new one:
// failures on days 0 and 20, renewals on days 30 and 31 (1 day: too short, left out), end day 50:
// lives 20; suspensions 30 − 20 = 10, then 31 → 50 = 19.
TEST(FailureSeries, RenewalsEndLivesAsSuspensions)
{
    const std::vector<FaultRecord> records{{kDay0, 1}, {kDay0.addDays(20), 1}};
    const FailureSeries series =
        buildFailureSeries(records, 3, kDay0.addDays(50), {kDay0.addDays(30), kDay0.addDays(31)});
    EXPECT_EQ(series.completeDays, (std::vector<double>{20}));
    EXPECT_EQ(series.suspensionDays, (std::vector<double>{10, 19}));
    // A renewal 2 days before a failure leaves a life shorter than d: truncated away.
    const FailureSeries close = buildFailureSeries(records, 3, kDay0.addDays(20), {kDay0.addDays(18)});
    EXPECT_EQ(close.completeDays, std::vector<double>{});
    EXPECT_EQ(close.suspensionDays, (std::vector<double>{18}));
}

TEST(FailureSeries, TruncationPoint)
{
    EXPECT_DOUBLE_EQ(truncationPoint(3), 2.5);
    EXPECT_DOUBLE_EQ(truncationPoint(7), 6.5);
    EXPECT_DOUBLE_EQ(truncationPoint(0), 0.5);
    EXPECT_DOUBLE_EQ(truncationPoint(1), 0.5);
}
