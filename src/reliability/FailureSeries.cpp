#include "reliability/FailureSeries.h"

namespace quorin::reliability {

FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays,
                                 const QDate &periodEnd)
{
    FailureSeries series;
    series.recordCount = qint64(records.size());
    const FaultRecord *previous = nullptr;
    for (const FaultRecord &record : records) {
        series.downtimeHours += record.hours;
        bool newFailure = previous == nullptr;
        if (previous) {
            const qint64 gap = previous->date.daysTo(record.date);
            newFailure = gap > 0 && double(gap) >= minIntervalDays;
        }
        if (newFailure) {
            if (!series.failureDates.empty())
                series.completeDays.push_back(double(series.failureDates.back().daysTo(record.date)));
            series.failureDates.push_back(record.date);
        }
        previous = &record;
    }
    if (!series.failureDates.empty()) {
        const qint64 open = series.failureDates.back().daysTo(periodEnd);
        if (open > 0)
            series.suspensionDays = double(open);
    }
    return series;
}

} // namespace quorin::reliability
