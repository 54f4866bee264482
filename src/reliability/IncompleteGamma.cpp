#include "reliability/IncompleteGamma.h"

#include <cmath>
#include <limits>

namespace quorin::reliability {

namespace {

constexpr int kMaxTerms = 100000;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// x^a e^(−x) / Γ(a), the factor both expansions share, through logarithms so that neither part overflows.
double prefactor(double a, double x)
{
    return std::exp(a * std::log(x) - x - std::lgamma(a));
}

// P(a, x) = x^a e^(−x) / Γ(a + 1) · Σ x^n / ((a + 1)…(a + n)); every term is positive.
double lowerSeries(double a, double x)
{
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < kMaxTerms; ++n) {
        term *= x / (a + n);
        sum += term;
        if (term < sum * kEpsilon)
            break;
    }
    return sum * prefactor(a, x);
}

// Q(a, x) by the continued fraction 1/(x + 1 − a − 1·(1 − a)/(x + 3 − a − …)), evaluated by the
// modified Lentz method.
double upperFraction(double a, double x)
{
    constexpr double kTiny = 1e-300;
    double b = x + 1 - a;
    double c = 1 / kTiny;
    double d = 1 / b;
    double h = d;
    for (int n = 1; n < kMaxTerms; ++n) {
        const double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        if (std::abs(d) < kTiny)
            d = kTiny;
        c = b + an / c;
        if (std::abs(c) < kTiny)
            c = kTiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::abs(delta - 1) < kEpsilon)
            break;
    }
    return prefactor(a, x) * h;
}

} // namespace

double regularizedLowerGamma(double a, double x)
{
    if (!(a > 0) || !(x >= 0) || std::isnan(x))
        return std::numeric_limits<double>::quiet_NaN();
    if (x == 0)
        return 0;
    if (std::isinf(x))
        return 1;
    if (x < a + 1)
        return lowerSeries(a, x);
    return 1 - upperFraction(a, x);
}

double lowerIncompleteGamma(double a, double x)
{
    const double p = regularizedLowerGamma(a, x);
    return p * std::tgamma(a);
}

} // namespace quorin::reliability
