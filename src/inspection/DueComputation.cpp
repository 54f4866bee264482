/*
 * Turns one equipment and fault-type pair's failure history and its type's life model into a dated
 * inspection row, and gives that row its list text. dueRowFor tries a recommended replacement
 * cycle, then a risk test on a wearing-out fit, then the mean interval between failures.
 * scheduleFrom and applySoundInspection derive the expected next failure, the inspect-by date and
 * the status from DueParameters. dueRowLess orders the rows, and cells keeps the column order of
 * dueHeadings for both screen and CSV.
 */
#include "inspection/DueComputation.h"

#include "db/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace quorin::inspection {

QStringList dueHeadings()
{
    return {QStringLiteral("设备编号"), QStringLiteral("设备名称"), QStringLiteral("型号"), QStringLiteral("位置"),
            QStringLiteral("故障类型"), QStringLiteral("失效次数"), QStringLiteral("上次更新"), QStringLiteral("依据"),
            QStringLiteral("间隔天"), QStringLiteral("预计下次故障"), QStringLiteral("点检日期"), QStringLiteral("状态")};
}

QString intervalText(double days)
{
    return QString::number(days, 'f', 1);
}

QString dueBasisText(const DueRow &row)
{
    switch (row.basis) {
    case DueBasis::ReplacementDue: return QStringLiteral("预防更换到期");
    // Example: riskChance 0.374 shows as "风险 37%".
    case DueBasis::Risk: return QStringLiteral("风险 %1%").arg(qRound(row.riskChance * 100));
    case DueBasis::MeanInterval: return QStringLiteral("平均间隔（数据不足）");
    case DueBasis::NotWearingOut: return QStringLiteral("未见耗损（宜状态监测）");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QStringList DueRow::cells() const
{
    return {equipmentNo,
            equipmentName,
            model,
            location,
            faultType,
            formatWholeNumber(failureCount),
            dateText(lastRenewal),
            dueBasisText(*this),
            intervalDays ? intervalText(*intervalDays) : QString(),
            expectedNext.isValid() ? dateText(expectedNext) : QString(),
            dateText(inspectBy),
            dueStatusText(status)};
}

qint64 expectedGapDays(double intervalDays)
{
    // A fit far off the data must not push a date off the calendar.
    constexpr double kLongest = 100.0 * 366;
    // Written as a negated test so that NaN also falls to one day. Examples: 0.4 → 1, 10.9 → 10,
    // 50000 → 36600.
    if (!(intervalDays >= 1))
        return 1;
    return qint64(std::floor(std::min(intervalDays, kLongest)));
}

// Example with horizonDays 14: a past date is Overdue, 14 days ahead is Upcoming, 15 days ahead is
// NotListed.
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

namespace {

// Looked at and found sound after the last renewal: not again before one lead time has passed.
void applySoundInspection(DueRow &row, const PairHistory &pair, const DueParameters &parameters)
{
    // An inspection before the last renewal saw the previous life and is ignored. Example: lead 7,
    // inspect-by day 10, sound on day 8 → day 15.
    if (pair.lastSoundInspection.isValid() && pair.lastSoundInspection >= row.lastRenewal)
        row.inspectBy = std::max(row.inspectBy, pair.lastSoundInspection.addDays(parameters.leadDays));
    // Status is set here so that every path that moves inspectBy ends with a status that matches
    // it.
    row.status = dueStatusOf(row.inspectBy, parameters.today, parameters.horizonDays);
}

void scheduleFrom(DueRow &row, double intervalDays, const PairHistory &pair, const DueParameters &parameters)
{
    row.intervalDays = intervalDays;
    // Example: renewal on day 0, interval 30.7, lead 5 → expected day 30, inspect-by day 25.
    row.expectedNext = row.lastRenewal.addDays(expectedGapDays(intervalDays));
    row.inspectBy = row.expectedNext.addDays(-parameters.leadDays);
    applySoundInspection(row, pair, parameters);
}

} // namespace

PairLives PairLives::of(const reliability::FailureSeries &series)
{
    PairLives lives;
    lives.failureCount = series.failureCount();
    // With no failure dates, first and last failure stay invalid.
    if (!series.failureDates.empty()) {
        lives.firstFailure = series.failureDates.front();
        lives.lastFailure = series.failureDates.back();
    }
    lives.lastRenewal = series.lastRenewal;
    return lives;
}

std::optional<DueRow> dueRowFor(const PairHistory &pair, const TypeLifeModel &model, const DueParameters &parameters)
{
    const PairLives &lives = pair.lives;
    // Without a known running life or any failure there is nothing to schedule from.
    if (!lives.lastRenewal.isValid() || lives.failureCount == 0)
        return std::nullopt;
    DueRow row;
    row.equipmentNo = pair.equipmentNo;
    row.faultType = pair.faultType;
    row.failureCount = lives.failureCount;
    row.lastFailure = lives.lastFailure;
    row.lastRenewal = lives.lastRenewal;

    if (model.recommendedCycleDays) {
        row.basis = DueBasis::ReplacementDue;
        scheduleFrom(row, *model.recommendedCycleDays, pair, parameters);
        // A replacement row beyond the horizon falls through: the risk rule may still list the
        // pair today.
        if (row.status != DueStatus::NotListed)
            return row;
    }
    if (model.fit && model.wearOut) {
        // At least one day, so the risk chance and the horizon over mean life are never taken over
        // zero days.
        const double horizon = double(std::max<qint64>(1, parameters.horizonDays));
        const double meanLife = model.meanLifeDays();
        const double chance = conditionalFailureChance(*model.fit, lives.ageDays(parameters.today), horizon);
        // Example: horizon 30, mean life 200 → threshold 1.5 × 0.15 = 0.225; a chance of 0.3 is
        // listed.
        if (meanLife > 0 && chance >= kRiskFactor * std::min(1.0, horizon / meanLife)) {
            // A copy, so the replacement fields stay in row for the not-listed return below.
            DueRow risk = row;
            risk.basis = DueBasis::Risk;
            risk.riskChance = chance;
            risk.intervalDays.reset();
            risk.expectedNext = {};
            risk.inspectBy = parameters.today;
            applySoundInspection(risk, pair, parameters);
            return risk;
        }
        // The row keeps its basis, replacement or mean, and still counts as a pair of the type.
        row.status = DueStatus::NotListed;
        return row; // a pair of the type, not listed now
    }
    // A cycle without a wearing-out fit returns the replacement row, already NotListed here.
    if (model.recommendedCycleDays)
        return row;
    const qint64 failures = row.failureCount;
    // At least two failures are needed for one gap, whatever minFailures says.
    if (failures < parameters.minFailures || failures < 2)
        return std::nullopt;
    // The mean of the gaps between consecutive failures telescopes to first-to-last over n − 1.
    const double mean = double(lives.firstFailure.daysTo(row.lastFailure)) / double(failures - 1);
    row.basis = model.fit ? DueBasis::NotWearingOut : DueBasis::MeanInterval;
    // Example: failures on days 0, 10 and 40 → 40 / 2 = 20 days.
    scheduleFrom(row, mean, pair, parameters);
    return row;
}

bool dueRowLess(const DueRow &left, const DueRow &right)
{
    if (left.inspectBy != right.inspectBy)
        return left.inspectBy < right.inspectBy;
    if (const int c = compareListText(left.location, right.location); c != 0)
        return c < 0;
    // Non-risk rows hold 0, so within one date and location the risk items come first.
    if (left.riskChance != right.riskChance)
        return left.riskChance > right.riskChance;
    if (const int c = compareListText(left.equipmentNo, right.equipmentNo); c != 0)
        return c < 0;
    return compareListText(left.faultType, right.faultType) < 0;
}

} // namespace quorin::inspection
