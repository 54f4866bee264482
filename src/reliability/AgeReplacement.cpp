/*
 * Weibull age-replacement maths: the expected uptime up to an age, the cost per day of replacing
 * at that age or only at failure, and the age that costs least per day. The optimum is found by
 * bracketing and bisecting on ln u, u = (t/η)^β, and is then converted back to days and priced.
 */
#include "reliability/AgeReplacement.h"

#include "reliability/IncompleteGamma.h"

#include <algorithm>
#include <cmath>

namespace quorin::reliability {

namespace {

bool usable(const WeibullFit &fit)
{
    // Written as positive tests so that NaN, for which every comparison is false, is rejected too.
    return fit.beta > 0 && fit.eta > 0 && std::isfinite(fit.beta) && std::isfinite(fit.eta);
}

} // namespace

double weibullUptime(const WeibullFit &fit, double t)
{
    // !(t > 0) also catches a NaN age; an unusable fit has no uptime.
    if (!(t > 0) || !usable(fit))
        return 0;
    const double a = 1 / fit.beta;
    return fit.eta / fit.beta * lowerIncompleteGamma(a, std::pow(t / fit.eta, fit.beta));
}

double ageReplacementCostRate(const WeibullFit &fit, double preventiveCost, double failureCost, double t)
{
    // A non-positive or NaN age costs infinity rather than dividing by a zero uptime.
    if (!(t > 0))
        return INFINITY;
    return (preventiveCost * weibullReliability(fit, t) + failureCost * weibullUnreliability(fit, t)) /
           weibullUptime(fit, t);
}

double runToFailureCostRate(const WeibullFit &fit, double failureCost)
{
    // No guard here: β and η must already be usable.
    return failureCost / (fit.eta * std::tgamma(1 + 1 / fit.beta));
}

std::optional<AgeReplacementCycle> optimalAgeReplacement(const WeibullFit &fit, double preventiveCost,
                                                         double failureCost)
{
    if (!usable(fit) || !(fit.beta > 1) || !(preventiveCost > 0) || !(failureCost > preventiveCost))
        return std::nullopt;
    const double a = 1 / fit.beta;
    const double target = preventiveCost / (failureCost - preventiveCost);
    const auto excess = [&](double logU) {
        const double u = std::exp(logU);
        return std::exp((1 - a) * logU) * lowerIncompleteGamma(a, u) + std::expm1(-u) - target;
    };
    // Near 0 the left side is (β − 1)·u; start the bracket there and widen it upwards.
    double low = std::log(target / (fit.beta - 1)) - 2;
    // Stepping down stops at −700, near where exp(ln u) runs out of double range.
    while (excess(low) > 0 && low > -700)
        low -= 2;
    double high = low + 2;
    // The upper end moves up in steps of 2 until the excess turns positive; past 700 no root is
    // reported.
    while (excess(high) <= 0) {
        if (high > 700)
            return std::nullopt;
        low = high;
        high += 2;
    }
    // At most 200 halvings, stopping early once the bracket is within about 1e-15 of high, taken
    // relative to high when high is larger than 1.
    for (int i = 0; i < 200 && high - low > 1e-15 * std::max(1.0, std::abs(high)); ++i) {
        const double middle = 0.5 * (low + high);
        if (excess(middle) > 0)
            high = middle;
        else
            low = middle;
    }
    const double u = std::exp(0.5 * (low + high));
    AgeReplacementCycle cycle;
    // t* = η·u^(1/β) turns the root back into days.
    cycle.days = fit.eta * std::pow(u, a);
    cycle.costPerDay = ageReplacementCostRate(fit, preventiveCost, failureCost, cycle.days);
    // The optimum costs no more than running to failure; where it saves nothing (t* far out) rounding can
    // put the ratio a hair above 1, which would show as a saving of −0.0000.
    cycle.saving = std::max(0.0, 1 - cycle.costPerDay / runToFailureCostRate(fit, failureCost));
    if (!std::isfinite(cycle.days) || !std::isfinite(cycle.costPerDay))
        return std::nullopt;
    return cycle;
}

} // namespace quorin::reliability
