#include "reliability/FailureSeries.h"

#include <algorithm>

namespace quorin::reliability {

double effectiveMinimumInterval(double minIntervalDays)
{
    return std::max(1.0, minIntervalDays);
}

double truncationPoint(double minIntervalDays)
{
    return effectiveMinimumInterval(minIntervalDays) - 0.5;
}

FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays,
                                 const QDate &periodEnd, const std::vector<QDate> &renewals)
{
    const double d = effectiveMinimumInterval(minIntervalDays);
    FailureSeries series;
    series.recordCount = qint64(records.size());

    QDate lifeStart; // the start of the running life: the last record, or a later renewal
    auto renewal = renewals.cbegin();
    const auto suspendAt = [&](const QDate &date) {
        if (lifeStart.isValid() && double(lifeStart.daysTo(date)) >= d)
            series.suspensionDays.push_back(double(lifeStart.daysTo(date)));
    };
    const auto renewBefore = [&](const QDate &date) { // renewals strictly before `date`
        for (; renewal != renewals.cend() && *renewal < date; ++renewal) {
            if (lifeStart.isValid() && *renewal > lifeStart) {
                suspendAt(*renewal);
                lifeStart = *renewal;
            }
        }
    };

    const FaultRecord *previous = nullptr;
    for (const FaultRecord &record : records) {
        series.downtimeHours += record.hours;
        renewBefore(record.date);
        bool newFailure = previous == nullptr;
        if (previous)
            newFailure = double(previous->date.daysTo(record.date)) >= d;
        if (newFailure) {
            if (lifeStart.isValid()) {
                const double life = double(lifeStart.daysTo(record.date));
                // A renewal a few days before the failure leaves a life shorter than d: it is truncated away.
                if (life >= d)
                    series.completeDays.push_back(life);
            }
            series.failureDates.push_back(record.date);
        }
        lifeStart = record.date;
        previous = &record;
    }
    renewBefore(periodEnd.addDays(1));
    suspendAt(periodEnd);
    return series;
}

} // namespace quorin::reliability
