#include "reliability/RenewalLives.h"

namespace quorin::reliability {

RenewalLives buildRenewalLives(const std::vector<QDate> &recordDates, const std::vector<QDate> &renewalDates,
                               double minIntervalDays, const QDate &end)
{
    RenewalLives lives;
    QDate lifeStart; // invalid: no life known yet
    QDate previousRecord;
    size_t nextRenewal = 0;
    // Renewals before `day` (through it when inclusive) end the running life and start the next.
    const auto renewUpTo = [&](const QDate &day, bool inclusive) {
        for (; nextRenewal < renewalDates.size(); ++nextRenewal) {
            const QDate renewal = renewalDates[nextRenewal];
            if (renewal > end || (inclusive ? renewal > day : renewal >= day))
                break;
            if (lifeStart.isValid() && renewal <= lifeStart)
                continue; // renewed the day the part was renewed anyway
            if (lifeStart.isValid())
                lives.suspensionDays.push_back(double(lifeStart.daysTo(renewal)));
            lifeStart = renewal;
        }
    };
    for (const QDate &record : recordDates) {
        if (record > end)
            break;
        const bool repeat = previousRecord.isValid()
            && (previousRecord == record || double(previousRecord.daysTo(record)) < minIntervalDays);
        if (repeat) {
            // The failure goes on, and work done meanwhile was its repair: the life starts at this record.
            while (nextRenewal < renewalDates.size() && renewalDates[nextRenewal] <= record)
                ++nextRenewal;
            previousRecord = record;
            lifeStart = record;
            continue;
        }
        renewUpTo(record, false);
        if (lifeStart.isValid() && lifeStart < record)
            lives.completeDays.push_back(double(lifeStart.daysTo(record)));
        lives.failureStarts.push_back(record);
        lifeStart = record;
        previousRecord = record;
    }
    renewUpTo(end, true);
    if (lifeStart.isValid() && lifeStart < end)
        lives.suspensionDays.push_back(double(lifeStart.daysTo(end)));
    lives.lastRenewal = lifeStart;
    return lives;
}

} // namespace quorin::reliability
