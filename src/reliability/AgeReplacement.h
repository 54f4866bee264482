#pragma once

#include "reliability/WeibullFit.h"

#include <functional>
#include <optional>

namespace quorin::reliability {

// ∫ f over [a, b] by adaptive Simpson: a part is halved until its two halves agree with it within
// its share of the tolerance (Richardson-corrected), or the depth runs out.
double integrateAdaptive(const std::function<double(double)> &f, double a, double b, double tolerance = 1e-10,
                         int maxDepth = 48);

// Expected cost per day of replacing at age t (or at failure, whichever comes first):
// [Cp·R(t) + Cu·(1 − R(t))] / ∫₀ᵗ R(x) dx.
double ageReplacementCostRate(const WeibullFit &fit, double preventiveCost, double failureCost, double t);

struct AgeReplacementCycle {
    double days = 0;       // the age that costs least per day
    double costPerDay = 0; // in units of the preventive cost
};

// The age-replacement interval of least cost per day, or nothing when no finite one pays: a shape not
// above 1 (failures do not become likelier with age) or a failure that costs no more than a
// replacement. Found by scanning a log-spaced grid for the lowest point, then narrowing its bracket by
// golden-section search (the cost has one minimum for a rising hazard).
std::optional<AgeReplacementCycle> optimalAgeReplacement(const WeibullFit &fit, double preventiveCost,
                                                         double failureCost);

} // namespace quorin::reliability
