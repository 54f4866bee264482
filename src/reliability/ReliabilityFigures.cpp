/*
 * Turns the lives and failure dates of one fault type into the figures shown for it.
 * FaultTypeSample::add pools each equipment's series into the sample and its Laplace trend.
 * computeReliabilityFigures then derives MTBF, MTTR and availability, fits the truncated Weibull
 * once there are enough complete intervals, and ranks it by AIC against the exponential and
 * lognormal. For a wear-out type it also finds the least-cost replacement cycle, its range over
 * β's bounds and a verdict on the current cycle. computePlanFigures runs only the Weibull and
 * cycle steps, and small functions turn the enums into labels.
 */
#include "reliability/ReliabilityFigures.h"

#include "reliability/TruncatedWeibull.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorin::reliability {

// Failures before observationStart still count in `failures`; only the trend skips them. The trend
// window includes both ends: from 1 Jan to 10 Jan is 10 days, and a failure on 3 Jan sits at 2.5.
void FaultTypeSample::add(const FailureSeries &series, const QDate &observationStart, const QDate &end)
{
    records += series.recordCount;
    failures += series.failureCount();
    downtimeHours += series.downtimeHours;
    completeDays.insert(completeDays.end(), series.completeDays.begin(), series.completeDays.end());
    suspensionDays.insert(suspensionDays.end(), series.suspensionDays.begin(), series.suspensionDays.end());
    LaplaceTrend::Equipment observed(trend, double(observationStart.daysTo(end) + 1));
    for (const QDate &date : series.failureDates) {
        // A record before the machine was put in service (a number given to a new machine) is not its failure.
        if (date >= observationStart)
            observed.addFailure(double(observationStart.daysTo(date)) + 0.5);
    }
    // The Equipment object is bound to the sample's trend, so finish() comes once, after all of
    // its failures are added.
    observed.finish();
}

QString failurePatternText(FailurePattern pattern)
{
    switch (pattern) {
    case FailurePattern::TooFewData: return QStringLiteral("数据不足");
    case FailurePattern::NotFitted: return QStringLiteral("无法拟合");
    case FailurePattern::Early: return QStringLiteral("早期失效：检查安装与修复质量");
    case FailurePattern::NoWearOut: return QStringLiteral("未见耗损：定期更换无益，宜状态监测");
    case FailurePattern::WearOut: return QStringLiteral("耗损失效：预防维修有效");
    case FailurePattern::RapidWearOut: return QStringLiteral("快速耗损：预防维修很有效");
    }
    // An enum value outside the listed cases gives an empty string.
    return {};
}

// A bound exactly at 1 counts as no wear-out. β 2.5 in [1.3, 3.8] gives WearOut, β 4.5 in [1.2, 6]
// gives RapidWearOut, and [0.6, 1.4] gives NoWearOut.
FailurePattern patternOfBounds(double beta, const Interval &betaBounds)
{
    if (betaBounds.lower > 1)
        return beta > 4 ? FailurePattern::RapidWearOut : FailurePattern::WearOut;
    if (betaBounds.upper < 1)
        return FailurePattern::Early;
    return FailurePattern::NoWearOut;
}

bool isWearOut(FailurePattern pattern)
{
    return pattern == FailurePattern::WearOut || pattern == FailurePattern::RapidWearOut;
}

// Both ends of the range count as right. With a range of [80, 120], a cycle of 130 is too long and
// 80 is right.
CycleVerdict verdictOf(double currentCycleDays, const Interval &cycleRange)
{
    if (currentCycleDays > cycleRange.upper)
        return CycleVerdict::TooLong;
    if (currentCycleDays < cycleRange.lower)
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

QString noCycleText()
{
    return QStringLiteral("无需定期更换（节省不足5%）");
}

QString distributionText(Distribution distribution)
{
    switch (distribution) {
    case Distribution::Weibull: return QStringLiteral("威布尔");
    case Distribution::Exponential: return QStringLiteral("指数");
    case Distribution::Lognormal: break;
    }
    return QStringLiteral("对数正态");
}

QString lognormalNoteText()
{
    return QStringLiteral("对数正态拟合更好：建议周期仅供参考");
}

// There is a value only when the saving reaches kMinimumSaving, so a cycle that was found but
// saves little reads as none.
std::optional<double> ReliabilityFigures::recommendedDays() const
{
    if (cycle && cycle->recommended())
        return cycle->optimum.days;
    return std::nullopt;
}

std::optional<Interval> ReliabilityFigures::recommendedRange() const
{
    if (cycle && cycle->recommended())
        return cycle->range;
    return std::nullopt;
}

// Uses the same truncation point that computeReliabilityFigures reports as truncationDays, so the
// fits and the shown d′ agree.
LifeData lifeDataOf(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                    const ReliabilitySettings &settings)
{
    return LifeData{completeDays, suspensionDays, truncationPoint(settings.minimumIntervalDays)};
}

TalliedLives talliedLivesOf(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                            const ReliabilitySettings &settings)
{
    return TalliedLives{tallyOf(completeDays), tallyOf(suspensionDays), truncationPoint(settings.minimumIntervalDays)};
}

namespace {

// The Weibull fit with its bounds, the failure pattern it shows and, for a wear-out type, the
// least-cost cycle t* (without its range): what a plan needs. Nothing when the fit failed.
std::optional<TruncatedWeibullFit> fitWeibullAndCycle(const TalliedLives &data, const ReliabilitySettings &settings,
                                                      ReliabilityFigures &figures)
{
    std::optional<TruncatedWeibullFit> weibull = fitTruncatedWeibull(data);
    // Set before the fit is tried, so a failed fit reads as NotFitted and not as TooFewData. A fit
    // without β bounds also keeps NotFitted.
    figures.pattern = FailurePattern::NotFitted;
    if (!weibull)
        return weibull;
    figures.fit = weibull->fit;
    figures.betaBounds = weibull->betaBounds;
    figures.covariance = weibull->covariance;
    figures.etaBounds = weibull->etaBounds;
    figures.b10Days = weibull->b10Days;
    figures.b10Bounds = weibull->b10Bounds;
    if (!figures.betaBounds)
        return weibull;
    figures.pattern = patternOfBounds(weibull->fit.beta, *figures.betaBounds);
    if (!isWearOut(figures.pattern))
        return weibull;
    // Costs go in as 1.0 and costRatio (Cu / Cp). No cycle is stored for a type that is not
    // wear-out or when no optimum is found.
    if (const std::optional<AgeReplacementCycle> optimum = optimalAgeReplacement(weibull->fit, 1.0, settings.costRatio))
        figures.cycle = CycleAdvice{*optimum, std::nullopt};
    return weibull;
}

// The fits, bounds, test and cycle of a sample with enough lives.
void fitSample(const TalliedLives &data, const ReliabilitySettings &settings, ReliabilityFigures &figures)
{
    const std::optional<TruncatedWeibullFit> weibull = fitWeibullAndCycle(data, settings, figures);
    // Without a Weibull fit, the model ranking and the cycle range are left unset.
    if (!weibull)
        return;

    const std::optional<ExponentialFit> exponential = fitTruncatedExponential(data);
    const std::optional<LognormalFit> lognormal = fitTruncatedLognormal(data);
    // AIC = 2k − 2 ln L, with two parameters for the Weibull and lognormal and one for the
    // exponential. Ties keep the model found earlier: a Weibull ln L of −40 (AIC 84) and an
    // exponential ln L of −41 (AIC 84) leave the Weibull best.
    const double weibullAic = 4 - 2 * weibull->logLikelihood;
    Distribution best = Distribution::Weibull;
    double bestAic = weibullAic;
    if (exponential) {
        figures.shapeOnePValue = shapeOnePValue(weibull->logLikelihood, exponential->logLikelihood);
        const double aic = 2 - 2 * exponential->logLikelihood;
        if (aic < bestAic) {
            bestAic = aic;
            best = Distribution::Exponential;
        }
    }
    if (lognormal) {
        const double aic = 4 - 2 * lognormal->logLikelihood;
        if (aic < bestAic) {
            bestAic = aic;
            best = Distribution::Lognormal;
        }
        // This is measured against the Weibull, not the best model. A Weibull AIC of 84 and a
        // lognormal AIC of 72 differ by 12, which is more than 10, so the flag is true.
        figures.lognormalBetter = weibullAic - aic > kLognormalAicMargin;
    }
    figures.bestDistribution = best;
    figures.deltaAic = weibullAic - bestAic;

    // A cycle exists only after fitWeibullAndCycle found β bounds, so betaBounds can be read below
    // without a check.
    if (!figures.cycle)
        return;
    CycleAdvice &advice = *figures.cycle;
    const auto cycleAt = [&](double beta) {
        // Holds β at the bound and re-fits η to the same lives for that β.
        return optimalAgeReplacement({beta, truncatedWeibullScale(data, beta)}, 1.0, settings.costRatio);
    };
    const std::optional<AgeReplacementCycle> atLow = cycleAt(figures.betaBounds->lower);
    const std::optional<AgeReplacementCycle> atHigh = cycleAt(figures.betaBounds->upper);
    // t* need not move monotonically with β, so the range also holds the estimate itself.
    if (atLow && atHigh)
        advice.range = Interval{std::min({atLow->days, atHigh->days, advice.optimum.days}),
                                std::max({atLow->days, atHigh->days, advice.optimum.days})};
    // A current cycle of 0 or less means none is set, so it gets no verdict.
    if (advice.recommended() && advice.range && settings.maintenanceCycleDays > 0)
        figures.verdict = verdictOf(settings.maintenanceCycleDays, *advice.range);
}

} // namespace

ReliabilityFigures computeReliabilityFigures(const FaultTypeSample &sample, const ReliabilitySettings &settings)
{
    return computeReliabilityFigures(sample, talliedLivesOf(sample.completeDays, sample.suspensionDays, settings),
                                     settings);
}

ReliabilityFigures computeReliabilityFigures(const FaultTypeSample &sample, const TalliedLives &lives,
                                             const ReliabilitySettings &settings)
{
    ReliabilityFigures figures;
    figures.failures = sample.failures;
    // Suspensions are counted from the pooled lives; failures are counted from the records.
    figures.suspensions = qint64(sample.suspensionDays.size());
    figures.completeIntervals = qint64(sample.completeDays.size());
    figures.currentCycleDays = settings.maintenanceCycleDays;
    figures.truncationDays = truncationPoint(settings.minimumIntervalDays);

    const double completeSum = std::accumulate(sample.completeDays.begin(), sample.completeDays.end(), 0.0);
    const double suspendedSum = std::accumulate(sample.suspensionDays.begin(), sample.suspensionDays.end(), 0.0);
    if (figures.completeIntervals > 0) {
        // Complete intervals [10, 20, 30] and one suspension of 15 give an MTBF of (60 + 15) / 3 =
        // 25 days and a mean interval of 20.
        figures.mtbfDays = (completeSum + suspendedSum) / double(figures.completeIntervals);
        figures.meanIntervalDays = completeSum / double(figures.completeIntervals);
    }
    if (figures.failures > 0)
        figures.mttrHours = sample.downtimeHours / double(figures.failures);
    if (figures.mtbfDays && figures.mttrHours) {
        const double upHours = 24 * *figures.mtbfDays;
        // Guards the division for the case where both uptime and repair time are zero.
        if (upHours + *figures.mttrHours > 0)
            figures.availability = upHours / (upHours + *figures.mttrHours);
    }

    // Below the minimum, the pattern stays TooFewData and every fit field stays empty.
    if (figures.completeIntervals >= kMinimumIntervalsToFit)
        fitSample(lives, settings, figures);

    figures.laplaceU = sample.trend.statistic();
    // Without a statistic, trend stays Trend::None.
    if (figures.laplaceU)
        figures.trend = trendOf(*figures.laplaceU);
    return figures;
}

ReliabilityFigures computePlanFigures(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                                      const ReliabilitySettings &settings)
{
    return computePlanFigures(talliedLivesOf(completeDays, suspensionDays, settings), settings);
}

ReliabilityFigures computePlanFigures(const TalliedLives &lives, const ReliabilitySettings &settings)
{
    ReliabilityFigures figures;
    // Counts come from the tallies, so failures and currentCycleDays stay 0.
    figures.completeIntervals = qint64(lives.lives.size);
    figures.suspensions = qint64(lives.suspensions.size);
    figures.truncationDays = lives.truncation;
    if (figures.completeIntervals >= kMinimumIntervalsToFit)
        fitWeibullAndCycle(lives, settings, figures);
    return figures;
}

} // namespace quorin::reliability
