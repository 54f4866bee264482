#pragma once

#include "reliability/LifeTally.h"
#include "reliability/WeibullFit.h"

#include <optional>
#include <vector>

namespace quorin::inspection {

// What the due list takes from the reliability analysis for one fault type (or one fault type within
// one model): the fitted life distribution, whether failures become likelier with age, and the
// recommended replacement cycle t* where replacing pays. The one place the due list reads the
// analysis's verdicts, so that it follows them when they change.
struct TypeLifeModel {
    std::optional<reliability::WeibullFit> fit;
    bool wearOut = false;
    std::optional<double> recommendedCycleDays;

    // η·Γ(1 + 1/β); 0 without a fit.
    double meanLifeDays() const;
};

inline constexpr double kDueCostRatio = 5; // Cu/Cp the due list plans with, the analysis's default

inline constexpr double kDueMinInterval = 3; // the repeat rule's default d

// The analysis's own figures of the type (truncated fit, verdict from β's 90% bounds, a cycle only
// where wear-out saves at least 5%), from lives and suspensions as reliability::buildFailureSeries
// gives them (each at least d days, the same lives the analysis fits).
TypeLifeModel typeLifeModel(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                            double minIntervalDays = kDueMinInterval, double costRatio = kDueCostRatio);
// The same from the lives counted as they came.
TypeLifeModel typeLifeModel(const reliability::LifeTally &completeDays, const reliability::LifeTally &suspensionDays,
                            double minIntervalDays = kDueMinInterval, double costRatio = kDueCostRatio);

// The chance that a unit that has survived to age a fails within the next h days:
// 1 − R(a + h)/R(a), computed without cancellation.
double conditionalFailureChance(const reliability::WeibullFit &fit, double ageDays, double horizonDays);

} // namespace quorin::inspection
