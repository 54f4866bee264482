// Lives of one equipment and failure mode when work renews the part: hand-worked cases.
#include "reliability/RenewalLives.h"

#include <gtest/gtest.h>

using quorin::reliability::buildRenewalLives;

namespace {

// Every case date falls in 2024, a leap year, so February has 29 days: in the first case the life
// from 1 February to 1 March is 29.
QDate day(int month, int dayOfMonth)
{
    return QDate(2024, month, dayOfMonth);
}

// A hand-worked case: the failure record dates and renewal dates fed in, then the expected
// complete lives and suspensions in days, compared in order, the expected last renewal and the
// expected failure count, where records closer than the minimum interval count once (1 and 2
// January are one failure in the first case).
struct LivesCase {
    const char *name;
    std::vector<QDate> records;
    std::vector<QDate> renewals;
    std::vector<double> complete;
    std::vector<double> suspensions;
    QDate lastRenewal;
    int failures;
};

// Minimum interval 3 days, observation to 1 April 2024.
const LivesCase kCases[] = {
    {"no work: lives from each failure's last repeat",
     {day(1, 1), day(1, 2), day(2, 1), day(3, 1)}, {}, {30, 29}, {31}, day(3, 1), 3},
    {"a replacement ends the running life as a suspension and starts a new one",
     {day(1, 1), day(1, 2), day(2, 1), day(3, 1)}, {day(2, 15)}, {30, 15}, {14, 31}, day(3, 1), 3},
    {"a renewal after the last failure: two suspensions, the age counts from it",
     {day(1, 1), day(2, 1)}, {day(3, 11)}, {31}, {39, 21}, day(3, 11), 2},
    {"the repair of a failure (between its records) renews nothing more",
     {day(1, 1), day(1, 3)}, {day(1, 2)}, {}, {89}, day(1, 3), 1},
    {"work on a failure's last day is that failure's repair",
     {day(1, 1), day(2, 1)}, {day(2, 1)}, {31}, {60}, day(2, 1), 2},
    {"a renewal before the first failure starts the first known life",
     {day(2, 1)}, {day(1, 10)}, {22}, {60}, day(2, 1), 1},
    {"work after the end is not yet done", {day(1, 1)}, {day(4, 5)}, {}, {91}, day(1, 1), 1},
    {"work only: a life known from the renewal on", {}, {day(3, 2)}, {}, {30}, day(3, 2), 0},
};

} // namespace

TEST(RenewalLives, HandWorkedCases)
{
    for (const LivesCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const auto lives = buildRenewalLives(c.records, c.renewals, 3, day(4, 1));
        EXPECT_EQ(lives.completeDays, c.complete);
        EXPECT_EQ(lives.suspensionDays, c.suspensions);
        EXPECT_EQ(lives.lastRenewal, c.lastRenewal);
        EXPECT_EQ(int(lives.failureStarts.size()), c.failures);
        // The age at the end must be the days since the last renewal: 11 March to 1 April is 21 in
        // the third case, which is also its final suspension.
        EXPECT_EQ(lives.ageDays(day(4, 1)), c.lastRenewal.isValid() ? double(c.lastRenewal.daysTo(day(4, 1))) : 0.0);
    }
}
