#include "inspection/DueComputation.h"

#include "db/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace quorin::inspection {

QStringList dueHeadings()
{
    return {QStringLiteral("设备编号"), QStringLiteral("故障类型"), QStringLiteral("失效次数"),
            QStringLiteral("上次故障"), QStringLiteral("间隔天"), QStringLiteral("依据"),
            QStringLiteral("预计下次故障"), QStringLiteral("点检日期"), QStringLiteral("状态")};
}

QString intervalText(double days)
{
    return QString::number(days, 'f', 1);
}

QStringList DueRow::cells() const
{
    return {equipmentNo,
            faultType,
            formatWholeNumber(failureCount),
            dateText(lastFailure),
            intervalText(intervalDays),
            intervalBasisText(basis),
            dateText(expectedNext),
            dateText(inspectBy),
            dueStatusText(status)};
}

double weibullMedianInterval(double beta, double eta)
{
    return eta * std::pow(std::log(2.0), 1.0 / beta);
}

qint64 expectedGapDays(double intervalDays)
{
    // A fit far off the data must not push a date off the calendar.
    constexpr double kLongest = 100.0 * 366;
    if (!(intervalDays >= 1))
        return 1;
    return qint64(std::floor(std::min(intervalDays, kLongest)));
}

DueStatus dueStatusOf(const QDate &inspectBy, const QDate &today, qint64 horizonDays)
{
    if (inspectBy < today)
        return DueStatus::Overdue;
    if (inspectBy == today)
        return DueStatus::Today;
    if (inspectBy <= today.addDays(horizonDays))
        return DueStatus::Upcoming;
    return DueStatus::NotListed;
}

std::optional<DueRow> dueRowFor(const PairFailures &pair, const std::optional<reliability::WeibullFit> &typeFit,
                                const DueParameters &parameters, const PairWork &work)
{
    const qint64 failures = pair.failureDates.size();
    if (failures < parameters.minFailures || failures < 2)
        return std::nullopt;
    DueRow row;
    row.equipmentNo = pair.equipmentNo;
    row.faultType = pair.faultType;
    row.failureCount = failures;
    row.lastFailure = pair.failureDates.last();
    if (typeFit && typeFit->beta > 1 && typeFit->eta > 0 && std::isfinite(typeFit->beta) && std::isfinite(typeFit->eta)) {
        row.intervalDays = weibullMedianInterval(typeFit->beta, typeFit->eta);
        row.basis = IntervalBasis::Weibull;
    } else {
        // The mean of the gaps between consecutive failures telescopes to first-to-last over n − 1.
        row.intervalDays = double(pair.failureDates.first().daysTo(row.lastFailure)) / double(failures - 1);
        row.basis = IntervalBasis::MeanInterval;
    }
    row.lastRenewal = pair.lastRecord.isValid() ? std::max(pair.lastRecord, row.lastFailure) : row.lastFailure;
    if (work.lastRenewal.isValid() && work.lastRenewal > row.lastRenewal)
        row.lastRenewal = work.lastRenewal;
    row.expectedNext = row.lastRenewal.addDays(expectedGapDays(row.intervalDays));
    row.inspectBy = row.expectedNext.addDays(-parameters.leadDays);
    if (work.lastSoundInspection.isValid() && work.lastSoundInspection >= row.lastRenewal)
        row.inspectBy = std::max(row.inspectBy, work.lastSoundInspection.addDays(parameters.leadDays));
    row.status = dueStatusOf(row.inspectBy, parameters.today, parameters.horizonDays);
    return row;
}

bool dueRowLess(const DueRow &left, const DueRow &right)
{
    if (left.inspectBy != right.inspectBy)
        return left.inspectBy < right.inspectBy;
    if (const int c = compareListText(left.equipmentNo, right.equipmentNo); c != 0)
        return c < 0;
    return compareListText(left.faultType, right.faultType) < 0;
}

} // namespace quorin::inspection
