#pragma once

#include "reliability/WeibullFit.h"

#include <optional>

namespace quorin::reliability {

// ∫₀ᵗ R(x) dx of a Weibull: (η/β)·γ(1/β, (t/η)^β), γ the lower incomplete gamma function.
double weibullUptime(const WeibullFit &fit, double t);

// Expected cost per day of replacing at age t (or at failure, whichever comes first):
// [Cp·R(t) + Cu·(1 − R(t))] / ∫₀ᵗ R(x) dx.
double ageReplacementCostRate(const WeibullFit &fit, double preventiveCost, double failureCost, double t);

// The cost per day of replacing only at failure: Cu / (η·Γ(1 + 1/β)).
double runToFailureCostRate(const WeibullFit &fit, double failureCost);

struct AgeReplacementCycle {
    double days = 0;       // the age that costs least per day
    double costPerDay = 0; // in units of the preventive cost
    double saving = 0;     // 1 − C(t*)/C(∞): the share of the run-to-failure cost it saves
};

// The exact optimum t* of the age-replacement cost per day: the root of h(t)·∫₀ᵗR − F(t) = 1/(c − 1),
// c = Cu/Cp. With u = (t/η)^β the left side is u^(1 − 1/β)·γ(1/β, u) − (1 − e^(−u)), which rises from
// 0 without bound for β > 1, so the root is bracketed and found by bisection on ln u. Nothing for a
// shape not above 1 or a failure that costs no more than a replacement: no finite age pays.
std::optional<AgeReplacementCycle> optimalAgeReplacement(const WeibullFit &fit, double preventiveCost,
                                                         double failureCost);

} // namespace quorin::reliability
