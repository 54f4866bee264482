#pragma once

#include "reliability/AgeReplacement.h"
#include "reliability/FailureSeries.h"
#include "reliability/LaplaceTrend.h"
#include "reliability/LifeData.h"
#include "reliability/WeibullFit.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::reliability {

// The failures of one fault type pooled over the equipment that take part.
struct FaultTypeSample {
    qint64 records = 0;
    qint64 failures = 0;
    std::vector<double> completeDays;
    std::vector<double> suspensionDays;
    double downtimeHours = 0;
    LaplaceTrend trend;

    // One equipment's series, observed for the trend from `observationStart` (the latest of the period
    // start, its 投用日期 and its first record of any type) to `end`, both days included; a failure
    // counts at the middle of its day.
    void add(const FailureSeries &series, const QDate &observationStart, const QDate &end);

    // The same as add(buildFailureSeries(records, minIntervalDays, end, renewals, knownLifeStart),
    // observationStart, end), stepping the records (anything with `date` and `hours`, in date order)
    // straight into the sample without a series in between: what the run does for every equipment.
    template<typename Record>
    void addRecords(const Record *first, const Record *last, double minIntervalDays, const QDate &end,
                    const std::vector<QDate> &renewals, const QDate &knownLifeStart, const QDate &observationStart);
};

template<typename Record>
void FaultTypeSample::addRecords(const Record *first, const Record *last, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals, const QDate &knownLifeStart,
                                 const QDate &observationStart)
{
    struct Sink {
        FaultTypeSample &sample;
        const QDate &observationStart;
        LaplaceTrend::Equipment observed;
        qint64 failures = 0;
        void failure(const QDate &date)
        {
            ++failures;
            // A record before the machine was put in service (a number given to a new machine) is not its failure.
            if (date >= observationStart)
                observed.addFailure(double(observationStart.daysTo(date)) + 0.5);
        }
        void completeLife(double days) { sample.completeDays.push_back(days); }
        void suspension(double days) { sample.suspensionDays.push_back(days); }
    } sink{*this, observationStart, LaplaceTrend::Equipment(trend, double(observationStart.daysTo(end) + 1))};
    LifeStepper stepper(minIntervalDays, end, renewals.data(), renewals.data() + renewals.size(), knownLifeStart);
    double hours = 0;
    for (const Record *record = first; record != last && record->date <= end; ++record) {
        ++records;
        hours += record->hours;
        stepper.record(record->date, sink);
    }
    stepper.finish(sink);
    failures += sink.failures;
    downtimeHours += hours;
    sink.observed.finish();
}

struct ReliabilitySettings {
    double maintenanceCycleDays = 0; // T, the current cycle
    double costRatio = 5;            // Cu / Cp
    double minimumIntervalDays = 3;  // d of the repeat rule; the fits truncate at d − 0.5
};

inline constexpr qsizetype kMinimumIntervalsToFit = 5;
// A cycle is recommended only where it saves at least this share of the run-to-failure cost.
inline constexpr double kMinimumSaving = 0.05;
// The lognormal note: where its AIC is lower than the Weibull's by more than this.
inline constexpr double kLognormalAicMargin = 10;

enum class FailurePattern { TooFewData, NotFitted, Early, NoWearOut, WearOut, RapidWearOut };
// "数据不足", "无法拟合", then the four patterns with what to do about them.
QString failurePatternText(FailurePattern pattern);
// From the 90% bounds of β: lower bound above 1 wear-out (rapid when β itself is above 4), upper
// bound below 1 early failures, otherwise no wear-out seen.
FailurePattern patternOfBounds(double beta, const Interval &betaBounds);
bool isWearOut(FailurePattern pattern);

enum class CycleVerdict { TooLong, TooShort, Right };
// Above the cycle's 90% range too long, below it too short, inside it right.
CycleVerdict verdictOf(double currentCycleDays, const Interval &cycleRange);
QString cycleVerdictText(CycleVerdict verdict); // "当前周期偏长" / "当前周期偏短" / "当前周期合适"
QString noCycleText();                          // "无需定期更换（节省不足5%）"

enum class Distribution { Weibull, Exponential, Lognormal };
QString distributionText(Distribution distribution); // "威布尔", "指数", "对数正态"
QString lognormalNoteText();                         // "对数正态拟合更好：建议周期仅供参考"

// The least-cost age-replacement cycle of a wear-out type.
struct CycleAdvice {
    AgeReplacementCycle optimum;        // t*, its cost per day and its saving against run to failure
    std::optional<Interval> range;      // t* at the two ends of β's 90% interval, η re-fitted at each (and t* itself)
    bool recommended() const { return optimum.saving >= kMinimumSaving; }
};

struct ReliabilityFigures {
    qint64 failures = 0;
    qint64 suspensions = 0;
    qint64 completeIntervals = 0;
    std::optional<double> mtbfDays;         // (Σ complete + Σ suspensions) / complete intervals
    std::optional<double> meanIntervalDays; // plain mean of the complete intervals
    std::optional<double> mttrHours;        // Σ 故障时间 of every record / failures
    std::optional<double> availability;     // 24·MTBF / (24·MTBF + MTTR)
    double truncationDays = 0;              // d′ the fits were conditioned on

    // The shown fit: maximum likelihood with truncation and censoring, from kMinimumIntervalsToFit lives.
    std::optional<WeibullFit> fit;
    std::optional<Interval> betaBounds;     // 90%, two-sided
    std::optional<LogCovariance> covariance; // of ln β and ln η, for the band of the plotted line
    std::optional<Interval> etaBounds;
    std::optional<double> b10Days;          // η(−ln 0.9)^(1/β)
    std::optional<Interval> b10Bounds;
    std::optional<double> shapeOnePValue;   // likelihood-ratio test of β = 1
    std::optional<Distribution> bestDistribution; // lowest AIC of Weibull, exponential and lognormal
    std::optional<double> deltaAic;         // AIC(Weibull) − AIC(best), 0 when the Weibull is best
    bool lognormalBetter = false;           // the lognormal's AIC beats the Weibull's by more than 10
    FailurePattern pattern = FailurePattern::TooFewData;

    std::optional<CycleAdvice> cycle;       // wear-out rows only
    double currentCycleDays = 0;
    std::optional<CycleVerdict> verdict;    // with a recommended cycle and its range
    std::optional<double> laplaceU;
    Trend trend = Trend::None;

    std::optional<WeibullFit> shownFit() const { return fit; }
    // t* where a cycle is recommended (a wear-out row saving at least 5%), else nothing.
    std::optional<double> recommendedDays() const;
    // Where a cycle is recommended, the range of t* at the ends of β's interval.
    std::optional<Interval> recommendedRange() const;
};

// Every figure of one fault type's sample.
ReliabilityFigures computeReliabilityFigures(const FaultTypeSample &sample, const ReliabilitySettings &settings);
// The same with the sample's lives tallied already (talliedLivesOf), as the run keeps them.
ReliabilityFigures computeReliabilityFigures(const FaultTypeSample &sample, const TalliedLives &lives,
                                             const ReliabilitySettings &settings);

// Only what a plan reads, as computeReliabilityFigures gives it: the Weibull fit and its bounds, the
// pattern, and t* of a wear-out type (without its range). The comparisons with other models, the
// trend and the counts of records are left out (as is the regression cross-check, which only the
// CSV shows and fits itself).
ReliabilityFigures computePlanFigures(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                                      const ReliabilitySettings &settings);
// The same from lives tallied already, truncated at d′ of the settings.
ReliabilityFigures computePlanFigures(const TalliedLives &lives, const ReliabilitySettings &settings);

// The lives of a sample tallied, as the fits take them (truncated at d′ of the settings).
TalliedLives talliedLivesOf(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                            const ReliabilitySettings &settings);
// The lives of a sample as its fits see them (truncated at d′ of the settings).
LifeData lifeDataOf(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                    const ReliabilitySettings &settings);

} // namespace quorin::reliability
