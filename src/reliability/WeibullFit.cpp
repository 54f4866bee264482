#include "reliability/WeibullFit.h"

#include <algorithm>
#include <cmath>

namespace quorin::reliability {

namespace {

// Callers that fit one sample twice pass it sorted; a sorted sample is only checked.
std::vector<double> sortedCopy(const std::vector<double> &values)
{
    std::vector<double> sorted(values);
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool allPositive(const std::vector<double> &values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v > 0; });
}

// The profile likelihood equation of the shape and its slope. Logarithms are taken relative to the
// longest time, so that t^beta never overflows for any shape the bracket visits. Lives in days repeat
// a lot, so each distinct time is held once with its count.
struct ProfileEquation {
    std::vector<double> logTimes; // distinct lives, relative to the longest
    std::vector<double> counts;   // how many lives (failed or suspended) share each
    std::size_t failures = 0;
    double meanFailureLog = 0;

    // g(beta) = Σ w·x / Σ w − 1/beta − mean over failures of x, with w = exp(beta·x).
    void evaluate(double beta, double &value, double &slope, double &weightSum) const
    {
        double s0 = 0, s1 = 0, s2 = 0;
        for (std::size_t i = 0; i < logTimes.size(); ++i) {
            const double x = logTimes[i];
            const double w = counts[i] * std::exp(beta * x);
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
    const std::vector<double> failed = sortedCopy(completeDays);
    const std::vector<double> suspended = sortedCopy(suspensionDays);
    std::vector<double> lives(failed.size() + suspended.size());
    std::merge(failed.begin(), failed.end(), suspended.begin(), suspended.end(), lives.begin());
    for (std::size_t i = 0; i < lives.size();) {
        std::size_t j = i + 1;
        while (j < lives.size() && lives[j] == lives[i])
            ++j;
        equation.logTimes.push_back(std::log(lives[i]) - logLongest);
        equation.counts.push_back(double(j - i));
        i = j;
    }
    {
        double logSum = 0;
        for (std::size_t i = 0; i < failed.size();) {
            std::size_t j = i + 1;
            while (j < failed.size() && failed[j] == failed[i])
                ++j;
            logSum += double(j - i) * (std::log(failed[i]) - logLongest);
            i = j;
        }
        equation.meanFailureLog = logSum / double(equation.failures);
    }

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
    const std::vector<double> failed = sortedCopy(completeDays);
    const std::vector<double> suspended = sortedCopy(suspensionDays);

    const double n = double(failed.size() + suspended.size());
    std::vector<MedianRankPoint> points;
    points.reserve(failed.size());
    double rank = 0;
    std::size_t s = 0;
    for (std::size_t f = 0; f < failed.size(); ++f) {
        // At equal times a failure comes first: the suspended unit was known to survive that long.
        while (s < suspended.size() && suspended[s] < failed[f])
            ++s;
        const double reverseRank = n - double(f + s); // this life and every later one
        rank += (n + 1 - rank) / (1 + reverseRank);
        points.push_back({failed[f], (rank - 0.3) / (n + 0.4)});
    }
    return points;
}

std::optional<WeibullFit> regressionThrough(const std::vector<MedianRankPoint> &points)
{
    // Equal lives have no slope; the mean of equal logarithms can differ from them in the last bit,
    // which would read as a tiny positive covariance and a shape of 10^31.
    if (points.size() < 2 || points.front().days == points.back().days)
        return std::nullopt;
    // X on Y: the times carry the scatter, the ranks are taken as exact.
    std::vector<double> xs(points.size()), ys(points.size());
    double meanX = 0, meanY = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Equal days in a row share their logarithm.
        xs[i] = (i > 0 && points[i].days == points[i - 1].days) ? xs[i - 1] : std::log(points[i].days);
        ys[i] = std::log(-std::log1p(-points[i].unreliability));
        meanX += xs[i];
        meanY += ys[i];
    }
    meanX /= double(points.size());
    meanY /= double(points.size());
    double sxy = 0, syy = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = xs[i] - meanX;
        const double dy = ys[i] - meanY;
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

std::optional<WeibullFit> fitWeibullRegression(const std::vector<double> &completeDays,
                                               const std::vector<double> &suspensionDays)
{
    if (completeDays.size() < 2 || !allPositive(completeDays) || !allPositive(suspensionDays))
        return std::nullopt;
    return regressionThrough(medianRankPoints(completeDays, suspensionDays));
}

} // namespace quorin::reliability
