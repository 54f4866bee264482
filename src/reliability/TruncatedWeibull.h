#pragma once

#include "reliability/LifeData.h"
#include "reliability/WeibullFit.h"

#include <optional>

namespace quorin::reliability {

// Each fit takes the lives as they are or tallied (LifeData.h); the run tallies a sample once for all.

// The Weibull fit of lives seen only above the truncation point d′, with right censoring: each life
// and suspension is conditioned on exceeding d′. The profile in β keeps a closed-form η,
// η^β = Σ (x^β − d′^β) / r over all lives and suspensions x, r = number of lives.
struct TruncatedWeibullFit {
    WeibullFit fit;
    double logLikelihood = 0;
    double b10Days = 0;                // η(−ln 0.9)^(1/β)
    // 90% bounds from the Fisher matrix of the conditional likelihood on ln β and ln η; B10 by the
    // delta method on ln B10. None where the matrix is not positive definite.
    std::optional<Interval> betaBounds;
    std::optional<Interval> etaBounds;
    std::optional<Interval> b10Bounds;
    std::optional<LogCovariance> covariance;
};

// The maximum of the profile likelihood, found on a log grid of shapes from 0.02 to 100 (the profile is
// concave in β: its highest grid point by halving on the slope's sign) and then by Newton steps and
// bisection of its slope inside the grid step that holds it. None without a life, with a value not
// above the truncation point, or when the likelihood rises to the edge of the grid (all lives equal:
// no finite shape).
std::optional<TruncatedWeibullFit> fitTruncatedWeibull(const LifeData &data);
std::optional<TruncatedWeibullFit> fitTruncatedWeibull(const TalliedLives &data);

// η at a given shape (the profile), as the cycle range re-fits it at the ends of β's interval.
double truncatedWeibullScale(const LifeData &data, double beta);
double truncatedWeibullScale(const TalliedLives &data, double beta);

// The exponential (β = 1) with the same truncation and censoring: η = Σ (x − d′) / r.
struct ExponentialFit {
    double eta = 0;
    double logLikelihood = 0;
};
std::optional<ExponentialFit> fitTruncatedExponential(const LifeData &data);
std::optional<ExponentialFit> fitTruncatedExponential(const TalliedLives &data);

// p value of the likelihood-ratio test of β = 1: P(χ²₁ > 2·(ln L_Weibull − ln L_exponential)).
double shapeOnePValue(double weibullLogLikelihood, double exponentialLogLikelihood);

// The lognormal (μ, σ of ln t) with the same truncation and censoring, by Nelder–Mead on (μ, ln σ).
struct LognormalFit {
    double mu = 0;
    double sigma = 0;
    double logLikelihood = 0;
};
std::optional<LognormalFit> fitTruncatedLognormal(const LifeData &data);
std::optional<LognormalFit> fitTruncatedLognormal(const TalliedLives &data);

// The median-rank regression fitted to the conditional model: the ranks' F is read as conditional on
// surviving d′, F = 1 − R(d′)(1 − F_rank), with R(d′) from the current estimate, repeated until the
// estimate settles (Steffensen's leaps through the rounds to where a round changes it by less than a part
// in 10^10, else a part in a million). None when it does not within kRegressionRounds, or when all lives
// are equal.
inline constexpr int kRegressionRounds = 50;
std::optional<WeibullFit> fitTruncatedRegression(const LifeData &data);
std::optional<WeibullFit> fitTruncatedRegression(const TalliedLives &data);

// The plotted points: each life at its median rank read back to the unconditional scale of `fit`.
std::vector<MedianRankPoint> conditionalRankPoints(const LifeData &data, const WeibullFit &fit);

} // namespace quorin::reliability
