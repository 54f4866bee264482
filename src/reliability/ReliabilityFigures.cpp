#include "reliability/ReliabilityFigures.h"

#include <cmath>
#include <numeric>

namespace quorin::reliability {

void FaultTypeSample::add(const FailureSeries &series, const QDate &start, const QDate &end)
{
    records += series.recordCount;
    failures += series.failureCount();
    downtimeHours += series.downtimeHours;
    completeDays.insert(completeDays.end(), series.completeDays.begin(), series.completeDays.end());
    if (series.suspensionDays)
        suspensionDays.push_back(*series.suspensionDays);
    std::vector<double> times;
    times.reserve(series.failureDates.size());
    for (const QDate &date : series.failureDates)
        times.push_back(double(start.daysTo(date)));
    // The observation runs over every day of the period, both ends included.
    trend.addEquipment(times, double(start.daysTo(end) + 1));
}

QString failurePatternText(FailurePattern pattern)
{
    switch (pattern) {
    case FailurePattern::TooFewData: return QStringLiteral("数据不足");
    case FailurePattern::NotFitted: return QStringLiteral("无法拟合");
    case FailurePattern::Early: return QStringLiteral("早期失效：检查安装与修复质量");
    case FailurePattern::Random: return QStringLiteral("随机失效：缩短周期无效，宜状态监测");
    case FailurePattern::WearOut: return QStringLiteral("耗损失效：预防维修有效");
    case FailurePattern::RapidWearOut: return QStringLiteral("快速耗损：预防维修很有效");
    }
    return {};
}

FailurePattern patternOfShape(double beta)
{
    if (beta < 0.9)
        return FailurePattern::Early;
    if (beta <= 1.1)
        return FailurePattern::Random;
    if (beta <= 4)
        return FailurePattern::WearOut;
    return FailurePattern::RapidWearOut;
}

CycleVerdict verdictOf(double currentCycleDays, double recommendedDays)
{
    if (currentCycleDays > recommendedDays * (1 + kCycleTolerance))
        return CycleVerdict::TooLong;
    if (currentCycleDays < recommendedDays * (1 - kCycleTolerance))
        return CycleVerdict::TooShort;
    return CycleVerdict::Right;
}

QString cycleVerdictText(CycleVerdict verdict)
{
    switch (verdict) {
    case CycleVerdict::TooLong: return QStringLiteral("当前周期偏长");
    case CycleVerdict::TooShort: return QStringLiteral("当前周期偏短");
    case CycleVerdict::Right: break;
    }
    return QStringLiteral("当前周期合适");
}

std::optional<WeibullFit> ReliabilityFigures::shownFit() const
{
    return shownMethod == FitMethod::Likelihood ? likelihoodFit : regressionFit;
}

ReliabilityFigures computeReliabilityFigures(const FaultTypeSample &sample, const ReliabilitySettings &settings)
{
    ReliabilityFigures figures;
    figures.failures = sample.failures;
    figures.suspensions = qint64(sample.suspensionDays.size());
    figures.completeIntervals = qint64(sample.completeDays.size());
    figures.currentCycleDays = settings.maintenanceCycleDays;

    const double completeSum = std::accumulate(sample.completeDays.begin(), sample.completeDays.end(), 0.0);
    const double suspendedSum = std::accumulate(sample.suspensionDays.begin(), sample.suspensionDays.end(), 0.0);
    if (figures.completeIntervals > 0) {
        figures.mtbfDays = (completeSum + suspendedSum) / double(figures.completeIntervals);
        figures.meanIntervalDays = completeSum / double(figures.completeIntervals);
    }
    if (figures.failures > 0)
        figures.mttrHours = sample.downtimeHours / double(figures.failures);
    if (figures.mtbfDays && figures.mttrHours) {
        const double upHours = 24 * *figures.mtbfDays;
        if (upHours + *figures.mttrHours > 0)
            figures.availability = upHours / (upHours + *figures.mttrHours);
    }

    figures.shownMethod = figures.completeIntervals >= kMinimumIntervalsForLikelihood ? FitMethod::Likelihood
                                                                                       : FitMethod::Regression;
    if (figures.completeIntervals >= kMinimumIntervalsToFit) {
        figures.likelihoodFit = fitWeibullMle(sample.completeDays, sample.suspensionDays);
        figures.regressionFit = fitWeibullRegression(sample.completeDays, sample.suspensionDays);
        const std::optional<WeibullFit> fit = figures.shownFit();
        if (!fit) {
            figures.pattern = FailurePattern::NotFitted;
        } else {
            figures.pattern = patternOfShape(fit->beta);
            figures.b10Days = fit->eta * std::pow(-std::log(0.9), 1.0 / fit->beta);
            if (fit->beta > 1) {
                figures.recommended = optimalAgeReplacement(*fit, 1.0, settings.costRatio);
                if (figures.recommended && settings.maintenanceCycleDays > 0)
                    figures.verdict = verdictOf(settings.maintenanceCycleDays, figures.recommended->days);
            }
        }
    }

    figures.laplaceU = sample.trend.statistic();
    if (figures.laplaceU)
        figures.trend = trendOf(*figures.laplaceU);
    return figures;
}

} // namespace quorin::reliability
