/*
 * Builds one equipment and failure mode's series by passing each record up to `end` through a
 * LifeStepper, whose failures, complete lives and suspensions a sink appends to the series. One
 * template serves both fault records, which carry downtime, and bare dates, which add none. The
 * record count and downtime cover only the records the stepper sees. The last renewal is read from
 * the stepper only after it has finished.
 */
#include "reliability/FailureSeries.h"

#include <algorithm>

namespace quorin::reliability {

double effectiveMinimumInterval(double minIntervalDays)
{
    // Floored at one day: 0.3 becomes 1, so two records on the same date (0 days apart) are always
    // one failure.
    return std::max(1.0, minIntervalDays);
}

double truncationPoint(double minIntervalDays)
{
    // For example, d = 7 gives 6.5, and any d of 1 or less gives 0.5.
    return effectiveMinimumInterval(minIntervalDays) - 0.5;
}

namespace {

QDate dateOf(const FaultRecord &record)
{
    return record.date;
}
QDate dateOf(const QDate &date)
{
    return date;
}
double hoursOf(const FaultRecord &record)
{
    return record.hours;
}
double hoursOf(const QDate &)
{
    return 0;
}

// Gathers a stepper's findings into the series.
struct SeriesSink {
    FailureSeries &series;
    void failure(const QDate &date) { series.failureDates.push_back(date); }
    void completeLife(double days) { series.completeDays.push_back(days); }
    void suspension(double days) { series.suspensionDays.push_back(days); }
};

template<typename Record>
FailureSeries buildSeries(const std::vector<Record> &records, double minIntervalDays, const QDate &end,
                          const std::vector<QDate> &renewals, const QDate &knownLifeStart)
{
    FailureSeries series;
    SeriesSink sink{series};
    LifeStepper stepper(minIntervalDays, end, renewals.data(), renewals.data() + renewals.size(), knownLifeStart);
    for (const Record &record : records) {
        const QDate date = dateOf(record);
        // Stops at the first record after `end` rather than skipping it, so this relies on the
        // records being in date order.
        if (date > end)
            break;
        ++series.recordCount;
        // Repeats add their hours too, since every record reaches this line before the stepper
        // decides whether it is a repeat.
        series.downtimeHours += hoursOf(record);
        stepper.record(date, sink);
    }
    stepper.finish(sink);
    // Read after finish, so renewals up to `end` have already moved the running life's start.
    series.lastRenewal = stepper.lifeStart();
    return series;
}

} // namespace

FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals, const QDate &knownLifeStart)
{
    return buildSeries(records, minIntervalDays, end, renewals, knownLifeStart);
}

FailureSeries buildFailureSeries(const std::vector<QDate> &recordDates, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals, const QDate &knownLifeStart)
{
    return buildSeries(recordDates, minIntervalDays, end, renewals, knownLifeStart);
}

} // namespace quorin::reliability
