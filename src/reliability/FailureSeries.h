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

// The failures of one equipment in a period, told from its records.
struct FailureSeries {
    std::vector<QDate> failureDates;       // after merging repeats, in date order
    std::vector<double> completeDays;      // gaps between consecutive failures
    std::optional<double> suspensionDays;  // period end − last failure, when above 0
    double downtimeHours = 0;              // 故障时间 of every record, repeats included
    qint64 recordCount = 0;

    qint64 failureCount() const { return qint64(failureDates.size()); }
};

// `records` must be in date order (same date by 序号). A record less than minIntervalDays calendar
// days after the record just before it is a repeat of the same failure; the next record is still
// measured from the repeat. A record on the same day as the one before it is always a repeat, even
// with a minimum interval of 0: a time between failures of 0 days has no life to fit.
FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays,
                                 const QDate &periodEnd);

} // namespace quorin::reliability
