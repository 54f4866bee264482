// The verdicts against a known truth: seeded renewal logs written as a real log is (repeats 0 to d − 1
// days after a failure, the next life from the last of them), for β ∈ {0.7, 1, 2.5} and d ∈ {1, 3, 7}.
#include "RenewalSimulation.h"

#include <gtest/gtest.h>

using namespace quorin;

TEST(ReliabilitySimulation, VerdictsAndCoverageAgainstTheTruth)
{
    constexpr int kTypes = 100;
    std::uint64_t seed = 2026;
    for (const double beta : {0.7, 1.0, 2.5}) {
        for (const double d : {1.0, 3.0, 7.0}) {
            SCOPED_TRACE(testing::Message() << "β=" << beta << " d=" << d);
            test::SimulationSetting setting;
            setting.beta = beta;
            setting.minInterval = d;
            const test::SimulationTally tally = test::simulateTypes(seed++, setting, kTypes);
            EXPECT_EQ(tally.fitted, kTypes);
            EXPECT_GE(tally.share(tally.patternRight), beta == 1.0 ? 0.80 : 0.90);
            if (beta == 1.0) {
                EXPECT_LE(tally.share(tally.wearOut), 0.12);
            }
            EXPECT_GE(tally.coverage(), 0.80);
            EXPECT_LE(tally.coverage(), 0.97);
            // Unbiased within a few standard errors of the mean of 100 fits.
            EXPECT_NEAR(tally.meanBeta() / beta, 1.0, 0.06);
        }
    }
}
