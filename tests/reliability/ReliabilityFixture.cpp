/*
 * Builds the reliability test data on the cycle fixture: a gear fault type with two running series
 * of failures, A-1 from 2024-01-05 and B-2 from 2024-02-01, each date being the previous one plus
 * the next gap.
 */
#include "ReliabilityFixture.h"

namespace quorin::test {

void addReliabilityFixture(TestDatabase &database)
{
    addCycleFixture(database);
    database.addFaultType(kGearFault);
    QDate date(2024, 1, 5);
    database.addRecord(date, QStringLiteral("A-1"), kGearFault, 2);
    for (std::size_t i = 0; i < kGearGapsA.size(); ++i) {
        // Gaps add up from the last failure: Jan 5 + 20 gives Jan 25, then + 35 gives Feb 29.
        date = date.addDays(kGearGapsA[i]);
        database.addRecord(date, QStringLiteral("A-1"), kGearFault, 3);
        if (i == 0) // the same failure again the next day
            database.addRecord(date.addDays(1), QStringLiteral("a-1"), kGearFault, 1);
    }
    // B-2 starts its own series from scratch, so it does not carry on from A-1's last date.
    date = QDate(2024, 2, 1);
    database.addRecord(date, QStringLiteral("B-2"), kGearFault, 4);
    for (int gap : kGearGapsB) {
        date = date.addDays(gap);
        database.addRecord(date, QStringLiteral("B-2"), kGearFault, 4);
    }
}

} // namespace quorin::test
