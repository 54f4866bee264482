#include "reliability/AgeReplacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorin::reliability {

namespace {

double simpsonPart(const std::function<double(double)> &f, double a, double fa, double b, double fb, double m,
                   double fm, double whole, double tolerance, int depth)
{
    const double left = 0.5 * (a + m);
    const double right = 0.5 * (m + b);
    const double fLeft = f(left);
    const double fRight = f(right);
    const double leftArea = (m - a) / 6 * (fa + 4 * fLeft + fm);
    const double rightArea = (b - m) / 6 * (fm + 4 * fRight + fb);
    const double delta = leftArea + rightArea - whole;
    if (depth <= 0 || std::abs(delta) <= 15 * tolerance)
        return leftArea + rightArea + delta / 15;
    return simpsonPart(f, a, fa, m, fm, left, fLeft, leftArea, tolerance / 2, depth - 1) +
           simpsonPart(f, m, fm, b, fb, right, fRight, rightArea, tolerance / 2, depth - 1);
}

} // namespace

double integrateAdaptive(const std::function<double(double)> &f, double a, double b, double tolerance, int maxDepth)
{
    if (!(b > a))
        return 0;
    const double fa = f(a);
    const double fb = f(b);
    const double m = 0.5 * (a + b);
    const double fm = f(m);
    const double whole = (b - a) / 6 * (fa + 4 * fm + fb);
    return simpsonPart(f, a, fa, b, fb, m, fm, whole, tolerance, maxDepth);
}

double ageReplacementCostRate(const WeibullFit &fit, double preventiveCost, double failureCost, double t)
{
    if (!(t > 0))
        return INFINITY;
    const double survival = weibullReliability(fit, t);
    const double failed = weibullUnreliability(fit, t);
    // The integral of R is at most t, so the tolerance scales with t.
    const double uptime = integrateAdaptive([&fit](double x) { return weibullReliability(fit, x); }, 0, t, 1e-12 * t);
    return (preventiveCost * survival + failureCost * failed) / uptime;
}

std::optional<AgeReplacementCycle> optimalAgeReplacement(const WeibullFit &fit, double preventiveCost,
                                                         double failureCost)
{
    if (!(fit.beta > 1) || !(fit.eta > 0) || !(preventiveCost > 0) || !(failureCost > preventiveCost) ||
        !std::isfinite(fit.beta) || !std::isfinite(fit.eta))
        return std::nullopt;

    const auto survival = [&fit](double x) { return weibullReliability(fit, x); };
    // ∫R over one stretch; the uptime to an age is the running sum of the stretches before it, so
    // each cost below integrates only a short piece.
    const auto piece = [&survival](double from, double to) {
        return integrateAdaptive(survival, from, to, 1e-13 * (to - from) + 1e-300);
    };
    const auto costAt = [&](double t, double uptime) {
        return (preventiveCost * weibullReliability(fit, t) + failureCost * weibullUnreliability(fit, t)) / uptime;
    };

    // Ages from η/1000 to 1000·η, 20 points a decade.
    constexpr int kPerDecade = 20;
    constexpr int kPoints = 6 * kPerDecade + 1;
    std::vector<double> ages(kPoints), uptimes(kPoints);
    int best = 0;
    double bestCost = INFINITY;
    double previousAge = 0, uptime = 0;
    for (int i = 0; i < kPoints; ++i) {
        ages[size_t(i)] = fit.eta * std::pow(10.0, -3.0 + double(i) / kPerDecade);
        uptime += piece(previousAge, ages[size_t(i)]);
        uptimes[size_t(i)] = uptime;
        previousAge = ages[size_t(i)];
        const double c = costAt(ages[size_t(i)], uptime);
        if (c < bestCost) {
            bestCost = c;
            best = i;
        }
    }
    // Cheapest at the far end: replacing only at failure is as good as any age.
    if (best == kPoints - 1)
        return std::nullopt;

    // Golden-section search on the logarithm of the age, inside the two grid steps around the lowest point.
    const int from = std::max(0, best - 1);
    const double baseAge = from == 0 && best == 0 ? 0 : ages[size_t(from)];
    const double baseUptime = from == 0 && best == 0 ? 0 : uptimes[size_t(from)];
    const auto cost = [&](double logAge) {
        const double t = std::exp(logAge);
        return costAt(t, baseUptime + piece(baseAge, t));
    };
    double low = std::log(best == 0 ? ages[0] / 10 : ages[size_t(from)]);
    double high = std::log(ages[size_t(best + 1)]);
    const double goldenRatio = (std::sqrt(5.0) - 1) / 2;
    double x1 = high - goldenRatio * (high - low);
    double x2 = low + goldenRatio * (high - low);
    double c1 = cost(x1);
    double c2 = cost(x2);
    while (high - low > 1e-10) {
        if (c1 <= c2) {
            high = x2;
            x2 = x1;
            c2 = c1;
            x1 = high - goldenRatio * (high - low);
            c1 = cost(x1);
        } else {
            low = x1;
            x1 = x2;
            c1 = c2;
            x2 = low + goldenRatio * (high - low);
            c2 = cost(x2);
        }
    }
    const double logAge = 0.5 * (low + high);
    return AgeReplacementCycle{std::exp(logAge), cost(logAge)};
}

} // namespace quorin::reliability
