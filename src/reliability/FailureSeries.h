#pragma once

#include <QDate>

#include <optional>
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

// The failures of one equipment in a period, told from its records, and the lives between them.
struct FailureSeries {
    std::vector<QDate> failureDates;       // each failure's first record, in date order
    std::vector<double> completeDays;      // a failure's last repeat to the next failure's first record
    std::vector<double> suspensionDays;    // lives cut short: by a renewal, and the last record to the period end
    double downtimeHours = 0;              // 故障时间 of every record, repeats included
    qint64 recordCount = 0;

    qint64 failureCount() const { return qint64(failureDates.size()); }
};

// `records` must be in date order (same date by 序号). With d = effectiveMinimumInterval(minIntervalDays),
// a record less than d days after the record just before it is a repeat of the same failure, and the
// life that follows starts at the last repeat (the repair that held), so every complete life is at
// least d days. The open life from the last record to `periodEnd` is a suspension when it is at least
// d days (a shorter one says nothing a truncated fit can use).
// `renewals` (sorted dates of preventive renewals of this equipment and mode, for work records) each end
// the running life as a suspension at that date, kept by the same rule, and start a new one there.
FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays,
                                 const QDate &periodEnd, const std::vector<QDate> &renewals = {});

} // namespace quorin::reliability
