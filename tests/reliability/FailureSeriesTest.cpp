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

namespace {

QDate day(int month, int dayOfMonth)
{
    return QDate(2024, month, dayOfMonth);
}

struct RenewalCase {
    const char *name;
    std::vector<QDate> records;
    std::vector<QDate> renewals;
    QDate knownLifeStart;
    std::vector<double> complete;
    std::vector<double> suspensions;
    QDate lastRenewal;
    int failures;
};

} // namespace

// Work records renew the part: a 预防更换 or 修复 ends the running life as a suspension and starts a
// new one. Minimum interval 3 days, observation to 1 April 2024, worked by hand.
TEST(FailureSeries, RenewalsByWork)
{
    const RenewalCase cases[] = {
        {"no work: lives from each failure's last repeat",
         {day(1, 1), day(1, 2), day(2, 1), day(3, 1)}, {}, {}, {30, 29}, {31}, day(3, 1), 3},
        {"a replacement ends the running life as a suspension and starts a new one",
         {day(1, 1), day(1, 2), day(2, 1), day(3, 1)}, {day(2, 15)}, {}, {30, 15}, {14, 31}, day(3, 1), 3},
        {"a renewal after the last failure: two suspensions, the age counts from it",
         {day(1, 1), day(2, 1)}, {day(3, 11)}, {}, {31}, {39, 21}, day(3, 11), 2},
        {"the repair of a failure (between its records) renews nothing more",
         {day(1, 1), day(1, 3)}, {day(1, 2)}, {}, {}, {89}, day(1, 3), 1},
        {"work on a failure's last day is that failure's repair",
         {day(1, 1), day(2, 1)}, {day(2, 1)}, {}, {31}, {60}, day(2, 1), 2},
        {"a renewal before the first failure starts the first known life",
         {day(2, 1)}, {day(1, 10)}, {}, {22}, {60}, day(2, 1), 1},
        {"work and records after the end are not yet done",
         {day(1, 1), day(4, 3)}, {day(4, 5)}, {}, {}, {91}, day(1, 1), 1},
        {"work only: a life known from the renewal on", {}, {day(3, 2)}, {}, {}, {30}, day(3, 2), 0},
        // Renewals 30 and 31 days after the second failure: the 1-day suspension between them is left out.
        {"two renewals a day apart", {day(1, 1), day(1, 21)}, {day(1, 31), day(2, 1)}, {}, {20}, {10, 60},
         day(2, 1), 2},
        // A renewal 2 days before a failure leaves a life shorter than d: truncated away like the suspension.
        {"a renewal just before a failure", {day(1, 1), day(1, 21)}, {day(1, 19)}, {}, {}, {18, 71}, day(1, 21), 2},
        {"a machine observed without failure: one suspension over its observation",
         {}, {}, day(1, 15), {}, {77}, day(1, 15), 0},
        {"observed without failure, renewed once", {}, {day(2, 14)}, day(1, 15), {}, {30, 47}, day(2, 14), 0},
        {"an observation that starts 2 days before the end says nothing", {}, {}, day(3, 30), {}, {}, day(3, 30), 0},
    };
    for (const RenewalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const FailureSeries lives = buildFailureSeries(c.records, 3, day(4, 1), c.renewals, c.knownLifeStart);
        EXPECT_EQ(lives.completeDays, c.complete);
        EXPECT_EQ(lives.suspensionDays, c.suspensions);
        EXPECT_EQ(lives.lastRenewal, c.lastRenewal);
        EXPECT_EQ(lives.failureCount(), c.failures);
        EXPECT_EQ(lives.ageDays(day(4, 1)), c.lastRenewal.isValid() ? double(c.lastRenewal.daysTo(day(4, 1))) : 0.0);
        // The dates-only form and the form with downtime build the same lives.
        std::vector<FaultRecord> withHours;
        for (const QDate &date : c.records)
            withHours.push_back({date, 1.5});
        const FailureSeries same = buildFailureSeries(withHours, 3, day(4, 1), c.renewals, c.knownLifeStart);
        EXPECT_EQ(same.completeDays, c.complete);
        EXPECT_EQ(same.suspensionDays, c.suspensions);
        EXPECT_EQ(same.lastRenewal, c.lastRenewal);
        EXPECT_EQ(same.failureDates, lives.failureDates);
        EXPECT_DOUBLE_EQ(same.downtimeHours, 1.5 * double(same.recordCount));
    }
}

TEST(FailureSeries, TruncationPoint)
{
    EXPECT_DOUBLE_EQ(truncationPoint(3), 2.5);
    EXPECT_DOUBLE_EQ(truncationPoint(7), 6.5);
    EXPECT_DOUBLE_EQ(truncationPoint(0), 0.5);
    EXPECT_DOUBLE_EQ(truncationPoint(1), 0.5);
}
