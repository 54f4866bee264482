#pragma once

#include <QDate>

#include <vector>

namespace quorin::reliability {

// The lives of one equipment and failure mode when work records can renew the part. A failure is a
// run of records each less than the minimum interval (or on the same day) after the one before; its
// last record is the repair that held and starts a life. A renewal by work (预防更换, 修复) ends the
// running life as a suspension at its date and starts a new one. The next failure's first record ends
// a life as a complete one; the last life runs to the end of the observation as a suspension.
struct RenewalLives {
    std::vector<QDate> failureStarts; // first record of each failure, in date order
    QDate lastRenewal;                // start of the running life: the last failure's last record or a later renewal
    std::vector<double> completeDays;
    std::vector<double> suspensionDays; // ended by a renewal or by the end of the observation (above 0 only)
    double ageDays(const QDate &today) const { return lastRenewal.isValid() ? double(lastRenewal.daysTo(today)) : 0; }
};

// `recordDates` and `renewalDates` in date order; both after `end` are ignored. A life is only known
// from the first failure's last record or the first renewal on: time before that has no start.
RenewalLives buildRenewalLives(const std::vector<QDate> &recordDates, const std::vector<QDate> &renewalDates,
                               double minIntervalDays, const QDate &end);

} // namespace quorin::reliability
