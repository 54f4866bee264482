#include "reliability/IncompleteGamma.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::reliability;

// Against closed forms on both sides of x = a + 1 (series below, continued fraction above).
TEST(IncompleteGamma, ClosedForms)
{
    for (const double x : {1e-8, 0.01, 0.3, 1.0, 1.9, 2.1, 5.0, 20.0, 80.0}) {
        SCOPED_TRACE(x);
        // a = 1: 1 − e^(−x); a = 2: 1 − (1 + x)e^(−x); a = 1/2: erf(√x); a = 3: 1 − (1 + x + x²/2)e^(−x).
        EXPECT_NEAR(regularizedLowerGamma(1, x), -std::expm1(-x), 1e-14);
        EXPECT_NEAR(regularizedLowerGamma(2, x), 1 - (1 + x) * std::exp(-x), 1e-14);
        EXPECT_NEAR(regularizedLowerGamma(0.5, x), std::erf(std::sqrt(x)), 1e-14);
        EXPECT_NEAR(regularizedLowerGamma(3, x), 1 - (1 + x + x * x / 2) * std::exp(-x), 1e-14);
        // Relative accuracy where the value is small.
        EXPECT_NEAR(lowerIncompleteGamma(1, x) / -std::expm1(-x), 1, 1e-13);
    }
}

// γ(a, x) → Γ(a) as x grows; the recurrence γ(a + 1, x) = a·γ(a, x) − x^a e^(−x) ties neighbouring shapes.
TEST(IncompleteGamma, LimitsAndRecurrence)
{
    for (const double a : {0.01, 0.25, 0.4, 0.8, 1.5, 10.0, 50.0}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(lowerIncompleteGamma(a, 1e4) / std::tgamma(a), 1, 1e-14);
        for (const double x : {0.05, 0.9, a, a + 1.5, 3 * a + 4}) {
            const double left = lowerIncompleteGamma(a + 1, x);
            const double right = a * lowerIncompleteGamma(a, x) - std::pow(x, a) * std::exp(-x);
            EXPECT_NEAR(left, right, 1e-12 * std::max(1.0, std::abs(left))) << x;
        }
    }
    EXPECT_EQ(regularizedLowerGamma(2, 0), 0);
    EXPECT_TRUE(std::isnan(regularizedLowerGamma(0, 1)));
    EXPECT_TRUE(std::isnan(regularizedLowerGamma(1, -1)));
}
