#pragma once

#include "reliability/LifeTally.h"

#include <vector>

namespace quorin::reliability {

// The lives of one fault type as the fits see them: complete lives, suspensions, and the truncation
// point below which no life can be seen (every value is above it).
struct LifeData {
    std::vector<double> lives;
    std::vector<double> suspensions;
    double truncation = 0;
};

// The same lives tallied, as the fits work on them: the run tallies each sample once for all of them.
struct TalliedLives {
    LifeTally lives;
    LifeTally suspensions;
    double truncation = 0;
};

inline TalliedLives talliedLives(const LifeData &data)
{
    return TalliedLives{tallyOf(data.lives), tallyOf(data.suspensions), data.truncation};
}

// Two-sided bounds of a figure.
struct Interval {
    double lower = 0;
    double upper = 0;
    bool contains(double value) const { return value >= lower && value <= upper; }
};

// The covariance of (ln β, ln η) of a fit: the inverse of its Fisher matrix.
struct LogCovariance {
    double logBeta = 0;   // Var(ln β)
    double logEta = 0;    // Var(ln η)
    double between = 0;   // Cov(ln β, ln η)
};

// The 90% two-sided normal quantile, z(0.95).
inline constexpr double kNormalQuantile90 = 1.6448536269514722;

} // namespace quorin::reliability
