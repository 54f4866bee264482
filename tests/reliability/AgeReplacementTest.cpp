#include "reliability/AgeReplacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::reliability;

// The published check of the age-replacement model: Cp 1, Cu 5, η 1000, β 2.5 is cheapest at
// t ≈ 493.2 for about 0.0035 per unit time.
TEST(AgeReplacement, PublishedReference)
{
    const std::optional<AgeReplacementCycle> cycle = optimalAgeReplacement({2.5, 1000}, 1, 5);
    ASSERT_TRUE(cycle);
    EXPECT_NEAR(cycle->days, 493.2, 0.5);
    EXPECT_NEAR(cycle->costPerDay, 0.0035, 0.00005);
    // A minimum: a little earlier or later costs more.
    EXPECT_GT(ageReplacementCostRate({2.5, 1000}, 1, 5, cycle->days * 0.97), cycle->costPerDay);
    EXPECT_GT(ageReplacementCostRate({2.5, 1000}, 1, 5, cycle->days * 1.03), cycle->costPerDay);
}

// The quadrature against integrals known in closed form.
TEST(AgeReplacement, QuadratureMatchesClosedForms)
{
    struct Case {
        const char *name;
        std::function<double(double)> f;
        double a, b, exact;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        // R of β = 1: η(1 − e^(−t/η))
        {"exponential survival", [](double x) { return std::exp(-x / 200); }, 0, 300, 200 * (1 - std::exp(-1.5))},
        // R of β = 2: η·√π/2·erf(t/η)
        {"Rayleigh survival", [](double x) { return std::exp(-(x / 100) * (x / 100)); }, 0, 250,
         100 * std::sqrt(pi) / 2 * std::erf(2.5)},
        {"sharp peak", [](double x) { return 1 / (1e-4 + x * x); }, -1, 1, 2 / 1e-2 * std::atan(1 / 1e-2)},
        {"empty range", [](double) { return 1.0; }, 5, 5, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(integrateAdaptive(c.f, c.a, c.b, 1e-10), c.exact, 1e-8 * std::max(1.0, std::abs(c.exact))) << c.name;
}

// The cost rate itself, at a point worked by hand for β = 1 (constant hazard): R(t) = e^(−1),
// ∫R = η(1 − e^(−1)); cost = (Cp·e^(−1) + Cu(1 − e^(−1))) / (η(1 − e^(−1))).
TEST(AgeReplacement, CostRateByHand)
{
    const double e1 = std::exp(-1.0);
    EXPECT_NEAR(ageReplacementCostRate({1.0, 100}, 1, 5, 100), (e1 + 5 * (1 - e1)) / (100 * (1 - e1)), 1e-12);
}

TEST(AgeReplacement, NoCycleWherePreventionDoesNotPay)
{
    EXPECT_FALSE(optimalAgeReplacement({1.0, 1000}, 1, 5));  // constant hazard
    EXPECT_FALSE(optimalAgeReplacement({0.7, 1000}, 1, 5));  // falling hazard
    EXPECT_FALSE(optimalAgeReplacement({2.5, 1000}, 1, 1));  // a failure costs no more
    EXPECT_FALSE(optimalAgeReplacement({2.5, 1000}, 1, 0.5));
    EXPECT_FALSE(optimalAgeReplacement({2.5, 0}, 1, 5));
}

// A dearer failure and a steeper wear-out both call for earlier replacement; the cycle scales with η.
TEST(AgeReplacement, CycleMovesTheRightWay)
{
    const double base = optimalAgeReplacement({2.5, 1000}, 1, 5)->days;
    EXPECT_LT(optimalAgeReplacement({2.5, 1000}, 1, 10)->days, base);
    EXPECT_GT(optimalAgeReplacement({2.5, 1000}, 1, 3)->days, base);
    EXPECT_NEAR(optimalAgeReplacement({2.5, 50}, 1, 5)->days, base / 20, base / 20 * 1e-6);
    EXPECT_LT(optimalAgeReplacement({4.0, 1000}, 1, 5)->days / 1000, 1.0);
}
