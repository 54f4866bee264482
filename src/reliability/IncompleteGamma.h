#pragma once

namespace quorin::reliability {

// The regularized lower incomplete gamma function P(a, x) = γ(a, x) / Γ(a), for a > 0 and x ≥ 0:
// by its power series below x = a + 1 and by the continued fraction of Q = 1 − P above, each
// summed until a term no longer changes the result. NaN outside the domain.
double regularizedLowerGamma(double a, double x);

// γ(a, x) = ∫₀ˣ s^(a−1) e^(−s) ds itself.
double lowerIncompleteGamma(double a, double x);

} // namespace quorin::reliability
