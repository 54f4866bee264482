#include "reliability/WeibullFit.h"

#include <algorithm>
#include <cmath>

namespace quorin::reliability {

namespace {

bool allPositive(const std::vector<double> &values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v > 0; });
}

// The profile likelihood equation of the shape and its slope. Logarithms are taken relative to the
// longest time, so that t^beta never overflows for any shape the bracket visits.
struct ProfileEquation {
    std::vector<double> logTimes; // every life, failures first, relative to the longest
    std::size_t failures = 0;
    double meanFailureLog = 0;

    // g(beta) = Σ w·x / Σ w − 1/beta − mean over failures of x, with w = exp(beta·x).
    void evaluate(double beta, double &value, double &slope, double &weightSum) const
    {
        double s0 = 0, s1 = 0, s2 = 0;
        for (double x : logTimes) {
            const double w = std::exp(beta * x);
            s0 += w;
            s1 += w * x;
            s2 += w * x * x;
        }
        const double m1 = s1 / s0;
        value = m1 - 1.0 / beta - meanFailureLog;
        slope = (s2 / s0 - m1 * m1) + 1.0 / (beta * beta);
        weightSum = s0;
    }
};

} // namespace

double weibullReliability(const WeibullFit &fit, double t)
{
    if (!(t > 0))
        return 1.0;
    return std::exp(-std::pow(t / fit.eta, fit.beta));
}

double weibullUnreliability(const WeibullFit &fit, double t)
{
    if (!(t > 0))
        return 0.0;
    return -std::expm1(-std::pow(t / fit.eta, fit.beta));
}

std::optional<WeibullFit> fitWeibullMle(const std::vector<double> &completeDays,
                                        const std::vector<double> &suspensionDays)
{
    if (completeDays.size() < 2 || !allPositive(completeDays) || !allPositive(suspensionDays))
        return std::nullopt;

    double longest = 0;
    for (double t : completeDays)
        longest = std::max(longest, t);
    for (double t : suspensionDays)
        longest = std::max(longest, t);
    const double logLongest = std::log(longest);

    ProfileEquation equation;
    equation.failures = completeDays.size();
    equation.logTimes.reserve(completeDays.size() + suspensionDays.size());
    for (double t : completeDays) {
        const double x = std::log(t) - logLongest;
        equation.logTimes.push_back(x);
        equation.meanFailureLog += x;
    }
    equation.meanFailureLog /= double(equation.failures);
    for (double t : suspensionDays)
        equation.logTimes.push_back(std::log(t) - logLongest);

    // g → −∞ as beta → 0 and → −mean log ≥ 0 as beta → ∞: a root exists exactly when some failure
    // lies below the longest time.
    if (!(equation.meanFailureLog < -1e-12))
        return std::nullopt;

    double value = 0, slope = 0, weightSum = 0;
    double low = 0.5, high = 2.0;
    for (int i = 0; i < 60; ++i) {
        equation.evaluate(low, value, slope, weightSum);
        if (value < 0)
            break;
        low /= 2;
    }
    if (!(value < 0))
        return std::nullopt;
    for (int i = 0; i < 60; ++i) {
        equation.evaluate(high, value, slope, weightSum);
        if (value > 0)
            break;
        low = high;
        high *= 2;
    }
    if (!(value > 0))
        return std::nullopt;

    double beta = 0.5 * (low + high);
    for (int iteration = 0; iteration < 200; ++iteration) {
        equation.evaluate(beta, value, slope, weightSum);
        if (value == 0)
            break;
        if (value < 0)
            low = beta;
        else
            high = beta;
        double next = beta - value / slope;
        if (!(next > low && next < high)) // Newton would leave the bracket: halve it instead
            next = 0.5 * (low + high);
        const bool converged = std::abs(next - beta) <= 1e-12 * std::max(1.0, beta);
        beta = next;
        if (converged || (high - low) <= 1e-14 * high)
            break;
    }
    equation.evaluate(beta, value, slope, weightSum);
    const double eta = std::exp(logLongest + std::log(weightSum / double(equation.failures)) / beta);
    if (!std::isfinite(beta) || !std::isfinite(eta) || !(eta > 0))
        return std::nullopt;
    return WeibullFit{beta, eta};
}

std::vector<MedianRankPoint> medianRankPoints(const std::vector<double> &completeDays,
                                              const std::vector<double> &suspensionDays)
{
    struct Life {
        double days;
        bool failed;
    };
    std::vector<Life> lives;
    lives.reserve(completeDays.size() + suspensionDays.size());
    for (double t : completeDays)
        lives.push_back({t, true});
    for (double t : suspensionDays)
        lives.push_back({t, false});
    // At equal times a failure comes first: the suspended unit was known to survive that long.
    std::sort(lives.begin(), lives.end(), [](const Life &a, const Life &b) {
        return a.days != b.days ? a.days < b.days : (a.failed && !b.failed);
    });

    const double n = double(lives.size());
    std::vector<MedianRankPoint> points;
    points.reserve(completeDays.size());
    double rank = 0;
    for (std::size_t i = 0; i < lives.size(); ++i) {
        if (!lives[i].failed)
            continue;
        const double reverseRank = n - double(i); // this life and every later one
        rank += (n + 1 - rank) / (1 + reverseRank);
        points.push_back({lives[i].days, (rank - 0.3) / (n + 0.4)});
    }
    return points;
}

std::optional<WeibullFit> fitWeibullRegression(const std::vector<double> &completeDays,
                                               const std::vector<double> &suspensionDays)
{
    if (completeDays.size() < 2 || !allPositive(completeDays) || !allPositive(suspensionDays))
        return std::nullopt;
    const std::vector<MedianRankPoint> points = medianRankPoints(completeDays, suspensionDays);

    // X on Y: the times carry the scatter, the ranks are taken as exact.
    double meanX = 0, meanY = 0;
    for (const MedianRankPoint &p : points) {
        meanX += std::log(p.days);
        meanY += std::log(-std::log1p(-p.unreliability));
    }
    meanX /= double(points.size());
    meanY /= double(points.size());
    double sxy = 0, syy = 0;
    for (const MedianRankPoint &p : points) {
        const double dx = std::log(p.days) - meanX;
        const double dy = std::log(-std::log1p(-p.unreliability)) - meanY;
        sxy += dx * dy;
        syy += dy * dy;
    }
    if (!(syy > 0) || !(sxy > 0))
        return std::nullopt;
    const double slope = sxy / syy;
    const double beta = 1.0 / slope;
    const double eta = std::exp(meanX - slope * meanY);
    if (!std::isfinite(beta) || !std::isfinite(eta))
        return std::nullopt;
    return WeibullFit{beta, eta};
}

} // namespace quorin::reliability
