#pragma once

#include "reliability/AgeReplacement.h"
#include "reliability/FailureSeries.h"
#include "reliability/LaplaceTrend.h"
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

    // One equipment's series over the period [start, end]; failure times for the trend count from start.
    void add(const FailureSeries &series, const QDate &start, const QDate &end);
};

struct ReliabilitySettings {
    double maintenanceCycleDays = 0; // T, the current cycle
    double costRatio = 5;            // Cu / Cp
};

inline constexpr qsizetype kMinimumIntervalsToFit = 5;
inline constexpr qsizetype kMinimumIntervalsForLikelihood = 10;

enum class FailurePattern { TooFewData, NotFitted, Early, Random, WearOut, RapidWearOut };
// "数据不足", "无法拟合", then the four patterns with what to do about them.
QString failurePatternText(FailurePattern pattern);
// From the shape: < 0.9 early, 0.9–1.1 random, up to 4 wear-out, above 4 rapid wear-out.
FailurePattern patternOfShape(double beta);

enum class CycleVerdict { TooLong, TooShort, Right };
inline constexpr double kCycleTolerance = 0.2; // ±20% of the recommended cycle is right
CycleVerdict verdictOf(double currentCycleDays, double recommendedDays);
QString cycleVerdictText(CycleVerdict verdict); // "当前周期偏长" / "当前周期偏短" / "当前周期合适"

enum class FitMethod { Likelihood, Regression };

struct ReliabilityFigures {
    qint64 failures = 0;
    qint64 suspensions = 0;
    qint64 completeIntervals = 0;
    std::optional<double> mtbfDays;         // (Σ complete + Σ suspensions) / complete intervals
    std::optional<double> meanIntervalDays; // plain mean of the complete intervals
    std::optional<double> mttrHours;        // Σ 故障时间 of every record / failures
    std::optional<double> availability;     // 24·MTBF / (24·MTBF + MTTR)
    std::optional<WeibullFit> likelihoodFit; // both with at least 5 complete intervals
    std::optional<WeibullFit> regressionFit;
    FitMethod shownMethod = FitMethod::Regression; // likelihood from 10 complete intervals on
    FailurePattern pattern = FailurePattern::TooFewData;
    std::optional<double> b10Days;          // η(−ln 0.9)^(1/β) of the shown fit
    std::optional<AgeReplacementCycle> recommended; // shown fit's β > 1 only
    double currentCycleDays = 0;
    std::optional<CycleVerdict> verdict;    // with a recommended cycle
    std::optional<double> laplaceU;
    Trend trend = Trend::None;

    // The fit the result shows: the likelihood fit from 10 complete intervals on, else the regression.
    std::optional<WeibullFit> shownFit() const;
};

ReliabilityFigures computeReliabilityFigures(const FaultTypeSample &sample, const ReliabilitySettings &settings);

} // namespace quorin::reliability
