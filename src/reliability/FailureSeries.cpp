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

template<typename Record>
FailureSeries buildSeries(const std::vector<Record> &records, double minIntervalDays, const QDate &end,
                          const std::vector<QDate> &renewals, const QDate &knownLifeStart)
{
    const double d = effectiveMinimumInterval(minIntervalDays);
    FailureSeries series;
    QDate lifeStart = knownLifeStart.isValid() && knownLifeStart <= end ? knownLifeStart : QDate();
    const auto keep = [d](std::vector<double> &lives, const QDate &from, const QDate &to) {
        const double days = double(from.daysTo(to));
        if (days >= d)
            lives.push_back(days);
    };
    auto renewal = renewals.cbegin();
    // Renewals before `day` (through it when inclusive) end the running life and start the next one.
    const auto renewUpTo = [&](const QDate &day, bool inclusive) {
        for (; renewal != renewals.cend() && *renewal <= end && (inclusive ? *renewal <= day : *renewal < day); ++renewal) {
            if (lifeStart.isValid() && *renewal <= lifeStart)
                continue; // renewed on a day the part was renewed anyway
            if (lifeStart.isValid())
                keep(series.suspensionDays, lifeStart, *renewal);
            lifeStart = *renewal;
        }
    };

    QDate previous;
    for (const Record &record : records) {
        const QDate date = dateOf(record);
        if (date > end)
            break;
        ++series.recordCount;
        series.downtimeHours += hoursOf(record);
        const bool repeat = previous.isValid() && double(previous.daysTo(date)) < d;
        if (repeat) {
            // The failure goes on, and work done meanwhile was its repair: it renews nothing more.
            while (renewal != renewals.cend() && *renewal <= date)
                ++renewal;
        } else {
            renewUpTo(date, false);
            if (lifeStart.isValid())
                keep(series.completeDays, lifeStart, date);
            series.failureDates.push_back(date);
        }
        lifeStart = date;
        previous = date;
    }
    renewUpTo(end, true);
    if (lifeStart.isValid())
        keep(series.suspensionDays, lifeStart, end);
    series.lastRenewal = lifeStart;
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
