#pragma once

#include <optional>
#include <vector>

namespace quorin::reliability {

// A two-parameter Weibull distribution: shape beta, scale eta (days).
struct WeibullFit {
    double beta = 0;
    double eta = 0;
};

// Maximum likelihood with the suspensions as right-censored lives. The shape solves the profile
// likelihood equation, which rises monotonically in beta, by Newton steps kept inside a bracket
// (bisection where Newton would leave it). No fit with fewer than 2 complete lives, with a life not
// above 0, or when no finite shape exists (every complete life equal to the longest time).
std::optional<WeibullFit> fitWeibullMle(const std::vector<double> &completeDays,
                                        const std::vector<double> &suspensionDays);

// Median-rank regression: Johnson's adjusted ranks for the suspensions (a failure ranks before a
// suspension of the same time), Benard's F = (r − 0.3)/(n + 0.4), and a least-squares line of ln t
// on ln(−ln(1 − F)). Same refusals as the likelihood fit.
std::optional<WeibullFit> fitWeibullRegression(const std::vector<double> &completeDays,
                                               const std::vector<double> &suspensionDays);

// R(t) = exp(−(t/eta)^beta); 1 for t not above 0.
double weibullReliability(const WeibullFit &fit, double t);
// F(t) = 1 − R(t), computed without cancellation for small t.
double weibullUnreliability(const WeibullFit &fit, double t);

// One plotted point of the regression: a failure's life and its median-rank unreliability.
struct MedianRankPoint {
    double days = 0;
    double unreliability = 0; // F, 0..1
};
// The points the regression fits, in time order; also what the probability plot draws.
std::vector<MedianRankPoint> medianRankPoints(const std::vector<double> &completeDays,
                                              const std::vector<double> &suspensionDays);

// The least-squares line of ln t on ln(−ln(1 − F)) through the points (in time order); none when the
// points do not rise (all lives equal has no finite slope).
std::optional<WeibullFit> regressionThrough(const std::vector<MedianRankPoint> &points);

} // namespace quorin::reliability
