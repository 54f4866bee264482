#pragma once

#include <QDate>

#include <vector>

namespace quorin::reliability {

// One fault record of one equipment and one fault type.
struct FaultRecord {
    QDate date;
    double hours = 0; // 故障时间
};

// The minimum interval d the lives are built with: a day at least, since records of one day are one failure.
double effectiveMinimumInterval(double minIntervalDays);
// The truncation point of the fits, d′ = d − 0.5: a gap of g whole days stands for a life between
// g − 1 and g + 1 days, so the lives the repeat rule lets through are those above d − 0.5.
double truncationPoint(double minIntervalDays);

// The failures of one equipment and failure mode, told from its records and the renewals by work,
// and the lives between them. The one way lives are built: the reliability analysis and the due list
// both read them from here.
struct FailureSeries {
    std::vector<QDate> failureDates;       // each failure's first record, in date order
    std::vector<double> completeDays;      // a life's start to the next failure's first record
    std::vector<double> suspensionDays;    // lives cut short: by a renewal, and by the end of the observation
    QDate lastRenewal;                     // start of the running life (上次更新); invalid when none is known
    double downtimeHours = 0;              // 故障时间 of every record, repeats included
    qint64 recordCount = 0;

    qint64 failureCount() const { return qint64(failureDates.size()); }
    // Days the running life has lasted by `today`; 0 when no life is known.
    double ageDays(const QDate &today) const { return lastRenewal.isValid() ? double(lastRenewal.daysTo(today)) : 0; }
};

// With d = effectiveMinimumInterval(minIntervalDays), a record less than d days after the record just
// before it is a repeat of the same failure: the life that follows starts at the last repeat (the
// repair that held), and work done between a failure's records was its repair. A renewal (预防更换 or
// 修复 from the work records) ends the running life as a suspension at its date and starts a new one;
// a renewal before the first failure starts the first known life. `knownLifeStart`, when valid, is a
// date from which a life is known to run before any record or renewal (a machine observed without a
// failure of the type). The last life runs to `end` as a suspension.
// Every life and suspension kept is at least d days: a shorter one (a renewal a day before a failure,
// a record just before the end) says nothing the fits, truncated at d − 0.5, can use.
// `records` and `renewals` in date order (same date by 序号); those after `end` are ignored.
FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals = {}, const QDate &knownLifeStart = {});
// The same from the records' dates alone (no downtime).
FailureSeries buildFailureSeries(const std::vector<QDate> &recordDates, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals = {}, const QDate &knownLifeStart = {});

} // namespace quorin::reliability
