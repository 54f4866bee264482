#include "reliability/AgeReplacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::reliability;

// The published check of the age-replacement model: Cp 1, Cu 5, η 1000, β 2.5 is cheapest at
// t* = 493.05 days. At the optimum the cost rate equals (Cu − Cp)·h(t*), an identity of the model,
// and a little earlier or later costs more.
TEST(AgeReplacement, PublishedReference)
{
    const WeibullFit fit{2.5, 1000};
    const std::optional<AgeReplacementCycle> cycle = optimalAgeReplacement(fit, 1, 5);
    ASSERT_TRUE(cycle);
    EXPECT_NEAR(cycle->days, 493.05, 0.005);
    const double hazard = 2.5 / 1000 * std::pow(cycle->days / 1000, 1.5);
    EXPECT_NEAR(cycle->costPerDay, 4 * hazard, 1e-12);
    EXPECT_GT(ageReplacementCostRate(fit, 1, 5, cycle->days * 0.99), cycle->costPerDay);
    EXPECT_GT(ageReplacementCostRate(fit, 1, 5, cycle->days * 1.01), cycle->costPerDay);
    // Run to failure costs Cu / MTTF = 5 / (1000·Γ(1.4)).
    EXPECT_NEAR(runToFailureCostRate(fit, 5), 5 / (1000 * std::tgamma(1.4)), 1e-15);
    EXPECT_NEAR(cycle->saving, 1 - cycle->costPerDay / runToFailureCostRate(fit, 5), 1e-15);
    EXPECT_GT(cycle->saving, 0.05);
}

// The uptime ∫₀ᵗR through the incomplete gamma function against a fine trapezoid sum and the
// closed forms of β = 1 (η(1 − e^(−t/η))) and β = 2 (η·√π/2·erf(t/η)).
TEST(AgeReplacement, UptimeMatchesIntegral)
{
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(weibullUptime({1, 200}, 300), 200 * (1 - std::exp(-1.5)), 1e-10);
    EXPECT_NEAR(weibullUptime({2, 100}, 250), 100 * std::sqrt(pi) / 2 * std::erf(2.5), 1e-10);
    for (const WeibullFit fit : {WeibullFit{0.7, 50}, WeibullFit{3.5, 400}, WeibullFit{1.05, 1000}}) {
        const double t = 1.3 * fit.eta;
        constexpr int kSteps = 200000;
        double sum = 0;
        for (int i = 0; i <= kSteps; ++i) {
            const double x = t * i / kSteps;
            sum += (i == 0 || i == kSteps ? 0.5 : 1.0) * weibullReliability(fit, x);
        }
        EXPECT_NEAR(weibullUptime(fit, t), sum * t / kSteps, 1e-6 * t) << fit.beta;
    }
}

// The cost rate itself, at a point worked by hand for β = 1 (constant hazard): R(t) = e^(−1),
// ∫R = η(1 − e^(−1)); cost = (Cp·e^(−1) + Cu(1 − e^(−1))) / (η(1 − e^(−1))).
TEST(AgeReplacement, CostRateByHand)
{
    const double e1 = std::exp(-1.0);
    EXPECT_NEAR(ageReplacementCostRate({1.0, 100}, 1, 5, 100), (e1 + 5 * (1 - e1)) / (100 * (1 - e1)), 1e-12);
}

// β = 1.05: the cost curve is nearly flat, so the optimum exists but saves far less than 5%.
TEST(AgeReplacement, BarelyWearingOutSavesAlmostNothing)
{
    const std::optional<AgeReplacementCycle> cycle = optimalAgeReplacement({1.05, 1000}, 1, 5);
    ASSERT_TRUE(cycle);
    EXPECT_LT(cycle->saving, 0.05);
    EXPECT_GE(cycle->saving, 0); // the optimum is never dearer than running to failure
    EXPECT_GT(cycle->days, 10 * 1000); // far out where R(t*) is next to nothing: the curve is flat
    // A fit from a plant's log where the two costs round to a ratio a hair above 1: no saving, not a
    // negative one (which the table would show as −0.0000).
    const std::optional<AgeReplacementCycle> flat = optimalAgeReplacement({1.0373339383802713, 17.899390186434982}, 1, 5);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->saving, 0.0);
    EXPECT_FALSE(std::signbit(flat->saving));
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
    EXPECT_NEAR(optimalAgeReplacement({2.5, 50}, 1, 5)->days, base / 20, base / 20 * 1e-9);
    EXPECT_LT(optimalAgeReplacement({4.0, 1000}, 1, 5)->days / 1000, 1.0);
}
