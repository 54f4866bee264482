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
    std::optional<double> suspension;
    double downtime;
};

} // namespace

TEST(FailureSeries, HandWorkedTable)
{
    const SeriesCase cases[] = {
        // Jan 2 is 1 day after Jan 1: a repeat. Failures Jan 1, 10, 20; Jan 31 − Jan 20 = 11 suspended.
        {"repeat merged", {{0, 2}, {1, 1}, {9, 3}, {19, 4}}, 3, 30, {0, 9, 19}, {9, 10}, 11.0, 10},
        // A repeat is measured from the record before it, so a chain of short gaps stays one failure.
        {"chain of repeats", {{0, 1}, {2, 1}, {4, 1}, {6, 1}}, 3, 10, {0}, {}, 10.0, 4},
        // The gap equal to the minimum interval makes a new failure.
        {"gap equal to minimum", {{0, 1}, {3, 2}}, 3, 3, {0, 3}, {3}, std::nullopt, 3},
        // The last failure on the last day leaves nothing suspended.
        {"failure on the last day", {{4, 1}, {30, 1}}, 3, 30, {4, 30}, {26}, std::nullopt, 2},
        // One record: no interval, one suspension.
        {"one record", {{5, 0.5}}, 3, 15, {5}, {}, 10.0, 0.5},
        // A same-day record is a repeat even without a minimum interval.
        {"same day without minimum", {{0, 1}, {0, 2}, {7, 3}}, 0, 7, {0, 7}, {7}, std::nullopt, 6},
        {"no records", {}, 3, 30, {}, {}, std::nullopt, 0},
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
        EXPECT_EQ(series.suspensionDays, c.suspension) << c.name;
        EXPECT_DOUBLE_EQ(series.downtimeHours, c.downtime) << c.name;
        EXPECT_EQ(series.recordCount, qint64(c.records.size())) << c.name;
        EXPECT_EQ(series.failureCount(), qint64(c.failureDays.size())) << c.name;
    }
}
