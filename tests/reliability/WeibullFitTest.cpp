#include "reliability/WeibullFit.h"

#include "WeibullSamples.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::reliability;

// Johnson's adjusted ranks worked by hand: 5 units, the third suspended.
// Ranks 1, 2, then (6 − 2)/(1 + 2) = 4/3 more: 10/3, then (6 − 10/3)/(1 + 1) = 4/3 more: 14/3.
TEST(WeibullFit, AdjustedRanksWithASuspension)
{
    const std::vector<MedianRankPoint> points = medianRankPoints({5100, 9500, 22000, 40000}, {15000});
    ASSERT_EQ(points.size(), 4u);
    const double ranks[] = {1, 2, 10.0 / 3, 14.0 / 3};
    const double days[] = {5100, 9500, 22000, 40000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[size_t(i)].days, days[i]);
        EXPECT_NEAR(points[size_t(i)].unreliability, (ranks[i] - 0.3) / 5.4, 1e-12) << i;
    }
}

// At equal times the failure ranks first: F10 S10 F20 gives ranks 1 and 1 + 3/2. Were the
// suspension first, the ranks would be 4/3 and 8/3.
TEST(WeibullFit, FailureRanksBeforeSuspensionAtEqualTime)
{
    const std::vector<MedianRankPoint> points = medianRankPoints({20, 10}, {10});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].unreliability, (1 - 0.3) / 3.4, 1e-12);
    EXPECT_NEAR(points[1].unreliability, (2.5 - 0.3) / 3.4, 1e-12);
}

// The six lives 16, 34, 53, 75, 93, 120 are a common textbook example. The likelihood fit is held to
// the book's values, beta 1.933 and eta 73.53. The rank regression (X on Y, Bernard's median ranks) is
// held to what that fit gives on this sample, beta 1.4397 and eta 76.110, so that a change to it shows;
// rank fits printed elsewhere differ in the third digit with the direction of the regression and the
// rank approximation, and are not the reference here.
TEST(WeibullFit, TextbookSixLives)
{
    const std::vector<double> lives = {93, 34, 16, 120, 53, 75};
    const std::optional<WeibullFit> mle = fitWeibullMle(lives, {});
    ASSERT_TRUE(mle);
    EXPECT_NEAR(mle->beta, 1.933, 0.001);
    EXPECT_NEAR(mle->eta, 73.53, 0.01);
    const std::optional<WeibullFit> regression = fitWeibullRegression(lives, {});
    ASSERT_TRUE(regression);
    EXPECT_NEAR(regression->beta, 1.4397, 0.0001);
    EXPECT_NEAR(regression->eta, 76.110, 0.001);
}

// On a large uncensored sample both estimators find the same distribution.
TEST(WeibullFit, RegressionAgreesWithLikelihoodOnUncensoredData)
{
    for (const double beta : {0.8, 1.5, 3.0}) {
        const quorin::test::CensoredSample sample = quorin::test::censoredWeibullSample(11, beta, 250, 300, 0);
        ASSERT_TRUE(sample.suspensions.empty());
        const std::optional<WeibullFit> mle = fitWeibullMle(sample.complete, {});
        const std::optional<WeibullFit> regression = fitWeibullRegression(sample.complete, {});
        ASSERT_TRUE(mle && regression) << beta;
        EXPECT_NEAR(regression->beta / mle->beta, 1.0, 0.06) << beta;
        EXPECT_NEAR(regression->eta / mle->eta, 1.0, 0.03) << beta;
    }
}

// 500 units, about one in five censored: the likelihood fit recovers the shape and scale they were
// drawn with. With r failures one fit's shape scatters by about 0.78/√r of itself and its scale by
// about 1.05/(beta·√r) (a little more under censoring): each of ten samples must lie within 3.5 of
// those spreads, their mean within 3.5 spreads of a mean (a few percent: 4% for the shape, 7% down to 1%
// for the scale).
TEST(WeibullFit, LikelihoodRecoversCensoredSamples)
{
    const double eta = 400;
    std::uint64_t seed = 20240601;
    for (const double beta : {0.7, 1.0, 2.5, 5.0}) {
        double sumBeta = 0, sumEta = 0, sumRegressionBeta = 0, sumRegressionEta = 0;
        constexpr int kSamples = 10;
        for (int k = 0; k < kSamples; ++k) {
            const quorin::test::CensoredSample sample = quorin::test::censoredWeibullSample(++seed, beta, eta, 500, 0.2);
            ASSERT_EQ(sample.complete.size() + sample.suspensions.size(), 500u);
            EXPECT_GT(sample.suspensions.size(), 70u) << beta;
            EXPECT_LT(sample.suspensions.size(), 130u) << beta;
            const std::optional<WeibullFit> mle = fitWeibullMle(sample.complete, sample.suspensions);
            const std::optional<WeibullFit> regression = fitWeibullRegression(sample.complete, sample.suspensions);
            ASSERT_TRUE(mle && regression) << beta;
            const double r = double(sample.complete.size());
            const double betaSpread = 0.86 / std::sqrt(r);
            const double etaSpread = 1.15 / (beta * std::sqrt(r));
            EXPECT_NEAR(mle->beta / beta, 1.0, 3.5 * betaSpread) << beta << " got " << mle->beta;
            EXPECT_NEAR(mle->eta / eta, 1.0, 3.5 * etaSpread) << beta << " got " << mle->eta;
            sumBeta += mle->beta;
            sumEta += mle->eta;
            sumRegressionBeta += regression->beta;
            sumRegressionEta += regression->eta;
        }
        const double meanBetaSpread = 0.86 / std::sqrt(400.0 * kSamples);
        const double meanEtaSpread = 1.15 / (beta * std::sqrt(400.0 * kSamples));
        EXPECT_NEAR(sumBeta / kSamples / beta, 1.0, 3.5 * meanBetaSpread) << beta;
        EXPECT_NEAR(sumEta / kSamples / eta, 1.0, 3.5 * meanEtaSpread) << beta;
        // The regression, with its ranks adjusted for the suspensions, lands near as well.
        EXPECT_NEAR(sumRegressionBeta / kSamples / beta, 1.0, 0.05) << beta;
        EXPECT_NEAR(sumRegressionEta / kSamples / eta, 1.0, 0.05) << beta;
    }
}

// The likelihood equation's root satisfies it: the score for beta and eta is 0 at the fit.
TEST(WeibullFit, LikelihoodFitIsAStationaryPoint)
{
    const std::vector<double> complete = {12, 30, 31, 44, 58, 61, 90};
    const std::vector<double> suspended = {25, 70, 100};
    const std::optional<WeibullFit> fit = fitWeibullMle(complete, suspended);
    ASSERT_TRUE(fit);
    // d lnL / d eta = 0  ⇔  eta^beta = Σ t^beta / r
    double sum = 0;
    for (double t : complete)
        sum += std::pow(t, fit->beta);
    for (double t : suspended)
        sum += std::pow(t, fit->beta);
    EXPECT_NEAR(std::pow(fit->eta, fit->beta), sum / 7.0, 1e-9 * sum);
    // d lnL / d beta = r/beta + Σ_f ln t − Σ (t/eta)^beta ln t − r ln eta... evaluated numerically
    const auto logLikelihood = [&](double beta, double eta) {
        double value = 0;
        for (double t : complete)
            value += std::log(beta / eta) + (beta - 1) * std::log(t / eta) - std::pow(t / eta, beta);
        for (double t : suspended)
            value -= std::pow(t / eta, beta);
        return value;
    };
    const double h = 1e-5;
    EXPECT_NEAR((logLikelihood(fit->beta + h, fit->eta) - logLikelihood(fit->beta - h, fit->eta)) / (2 * h), 0, 1e-5);
    EXPECT_LT(logLikelihood(fit->beta * 1.05, fit->eta), logLikelihood(fit->beta, fit->eta));
    EXPECT_LT(logLikelihood(fit->beta, fit->eta * 0.95), logLikelihood(fit->beta, fit->eta));
}

TEST(WeibullFit, RefusesWhatCannotBeFitted)
{
    struct Case {
        const char *name;
        std::vector<double> complete;
        std::vector<double> suspended;
    };
    const Case cases[] = {
        {"no lives", {}, {}},
        {"one life", {10}, {5}},
        {"a life of 0 days", {0, 10, 20}, {}},
        {"a negative suspension", {10, 20}, {-1}},
        {"every life equal", {10, 10, 10}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(fitWeibullMle(c.complete, c.suspended)) << c.name;
        EXPECT_FALSE(fitWeibullRegression(c.complete, c.suspended)) << c.name;
    }
    // Equal lives with a shorter suspension still have no finite likelihood shape.
    EXPECT_FALSE(fitWeibullMle({10, 10}, {4}));
}

TEST(WeibullFit, ReliabilityCurve)
{
    const WeibullFit fit{2.0, 100.0};
    EXPECT_EQ(weibullReliability(fit, 0), 1.0);
    EXPECT_EQ(weibullReliability(fit, -5), 1.0);
    EXPECT_NEAR(weibullReliability(fit, 100), std::exp(-1.0), 1e-15);
    EXPECT_NEAR(weibullReliability(fit, 50), std::exp(-0.25), 1e-15);
    EXPECT_NEAR(weibullUnreliability(fit, 1e-3), 1e-10, 1e-20);
}
