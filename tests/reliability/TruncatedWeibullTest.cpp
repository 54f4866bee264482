#include "reliability/TruncatedWeibull.h"

#include "WeibullSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorin::reliability;

namespace {

// The conditional log-likelihood written out term by term, independent of the fit's sums:
// Σ ln f(t) + Σ ln R(s) − (r + k)·ln R(d′).
double conditionalLogLikelihood(const LifeData &data, double beta, double eta)
{
    double sum = 0;
    for (double t : data.lives)
        sum += std::log(beta / eta) + (beta - 1) * std::log(t / eta) - std::pow(t / eta, beta);
    for (double s : data.suspensions)
        sum -= std::pow(s / eta, beta);
    sum += double(data.lives.size() + data.suspensions.size()) * std::pow(data.truncation / eta, beta);
    return sum;
}

// The maximum of f on [low, high] by golden-section search (f unimodal there).
double goldenMaximum(const std::function<double(double)> &f, double low, double high)
{
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = high - g * (high - low), x2 = low + g * (high - low);
    double f1 = f(x1), f2 = f(x2);
    while (high - low > 1e-12) {
        if (f1 > f2) {
            high = x2, x2 = x1, f2 = f1, x1 = high - g * (high - low), f1 = f(x1);
        } else {
            low = x1, x1 = x2, f1 = f2, x2 = low + g * (high - low), f2 = f(x2);
        }
    }
    return 0.5 * (low + high);
}

// A truncated, censored sample: Weibull lives above d′, each cut short by an independent censoring
// time d′ + Exp(mean 4η) when that comes first.
LifeData truncatedSample(std::uint64_t seed, double beta, double eta, double truncation, int lives)
{
    quorin::test::WeibullSampler sampler(seed);
    LifeData data;
    data.truncation = truncation;
    while (int(data.lives.size()) < lives) {
        const double t = sampler.life(beta, eta);
        if (t <= truncation)
            continue;
        const double c = truncation + sampler.life(1, 4 * eta);
        if (c < t)
            data.suspensions.push_back(c);
        else
            data.lives.push_back(t);
    }
    return data;
}

} // namespace

// One life of 10 days above d′ = 2.5. The profile slope is (1/β)(1 − s/(eˢ − 1)) with s = β·ln(10/2.5),
// positive for every β: the likelihood rises without end (a step at 10 explains one life best), so
// there is no Weibull fit. The exponential has η = 10 − 2.5 = 7.5 and ln L = −ln 7.5 − 1.
TEST(TruncatedWeibull, OneLifeByHand)
{
    const LifeData data{{10}, {}, 2.5};
    EXPECT_FALSE(fitTruncatedWeibull(data));
    const std::optional<ExponentialFit> exponential = fitTruncatedExponential(data);
    ASSERT_TRUE(exponential);
    EXPECT_DOUBLE_EQ(exponential->eta, 7.5);
    EXPECT_NEAR(exponential->logLikelihood, -std::log(7.5) - 1, 1e-14);
    // A suspension adds its exposure above d′: η = (7.5 + 37.5) / 1.
    EXPECT_DOUBLE_EQ(fitTruncatedExponential({{10}, {40}, 2.5})->eta, 45);
}

// Three lives 4, 9, 20 above d′ = 2.5. The exponential by hand: η = (1.5 + 6.5 + 17.5)/3 = 8.5,
// ln L = −3·ln 8.5 − 3. The Weibull against the written-out likelihood maximised by a nested
// golden-section search, and its η against the closed form η^β = Σ(x^β − d′^β)/3.
TEST(TruncatedWeibull, ThreeLivesByHand)
{
    const LifeData data{{4, 9, 20}, {}, 2.5};
    const std::optional<ExponentialFit> exponential = fitTruncatedExponential(data);
    ASSERT_TRUE(exponential);
    EXPECT_DOUBLE_EQ(exponential->eta, 8.5);
    EXPECT_NEAR(exponential->logLikelihood, -3 * std::log(8.5) - 3, 1e-13);

    const std::optional<TruncatedWeibullFit> fit = fitTruncatedWeibull(data);
    ASSERT_TRUE(fit);
    const auto bestEta = [&](double beta) {
        return std::exp(goldenMaximum([&](double logEta) { return conditionalLogLikelihood(data, beta, std::exp(logEta)); },
                                      -5, 10));
    };
    const double beta = std::exp(goldenMaximum(
        [&](double logBeta) { return conditionalLogLikelihood(data, std::exp(logBeta), bestEta(std::exp(logBeta))); },
        -4, 4));
    EXPECT_NEAR(fit->fit.beta, beta, 1e-6 * beta);
    EXPECT_NEAR(fit->fit.eta, bestEta(beta), 1e-6 * bestEta(beta));
    const double b = fit->fit.beta;
    const double closedForm =
        std::pow((std::pow(4, b) + std::pow(9, b) + std::pow(20, b) - 3 * std::pow(2.5, b)) / 3, 1 / b);
    EXPECT_NEAR(fit->fit.eta, closedForm, 1e-10 * closedForm);
    EXPECT_NEAR(fit->logLikelihood, conditionalLogLikelihood(data, b, fit->fit.eta), 1e-10);
    EXPECT_NEAR(truncatedWeibullScale(data, b), fit->fit.eta, 1e-10 * closedForm);
    // The likelihood-ratio test of β = 1 from the two maxima.
    const double statistic = 2 * (fit->logLikelihood - exponential->logLikelihood);
    EXPECT_NEAR(shapeOnePValue(fit->logLikelihood, exponential->logLikelihood), std::erfc(std::sqrt(statistic / 2)),
                1e-15);
    // Ignoring the truncation reads the missing short lives as wear-out: a higher β.
    const std::optional<TruncatedWeibullFit> untruncated = fitTruncatedWeibull({{4, 9, 20}, {}, 0});
    ASSERT_TRUE(untruncated);
    EXPECT_GT(untruncated->fit.beta, fit->fit.beta);
}

// The profile in β is concave whatever the truncation (which lets the fit find its grid point by halving
// on the slope's sign): second differences of the written-out profile are negative across the shapes,
// and the fit is the maximum a golden-section search of it finds, from early failures to fast wear-out.
TEST(TruncatedWeibull, ConcaveProfileAndItsMaximum)
{
    struct Case {
        double beta;
        double eta;
        double truncation;
    };
    for (const Case &c : {Case{0.4, 60, 2.5}, Case{1.0, 40, 6.5}, Case{3.0, 30, 2.5}, Case{12.0, 80, 50}}) {
        SCOPED_TRACE(c.beta);
        LifeData data = truncatedSample(std::uint64_t(40 + c.beta), c.beta, c.eta, c.truncation, 60);
        for (double &t : data.lives) // whole days above d′, as the log gives them
            t = std::max(std::ceil(c.truncation + 0.5), std::round(t));
        for (double &t : data.suspensions)
            t = std::max(std::ceil(c.truncation + 0.5), std::round(t));
        const auto scaleAt = [&](double beta) { // η^β = Σ (x^β − d′^β) / r, relative to η's own scale
            double sum = 0;
            for (const std::vector<double> *values : {&data.lives, &data.suspensions})
                for (double x : *values)
                    sum += std::pow(x / c.eta, beta) - std::pow(data.truncation / c.eta, beta);
            return c.eta * std::pow(sum / double(data.lives.size()), 1 / beta);
        };
        const auto profile = [&](double logBeta) {
            const double beta = std::exp(logBeta);
            return conditionalLogLikelihood(data, beta, scaleAt(beta));
        };
        const double h = 0.05;
        for (double logBeta = std::log(0.05); logBeta < std::log(30.0); logBeta += 0.2) {
            // Concave in β: f(β) − the chord of its neighbours at β ± δ.
            const double beta = std::exp(logBeta), delta = h * beta;
            const auto at = [&](double b) { return profile(std::log(b)); };
            EXPECT_LT(at(beta + delta) - 2 * at(beta) + at(beta - delta), 1e-9 * std::abs(at(beta))) << beta;
        }
        const std::optional<TruncatedWeibullFit> fit = fitTruncatedWeibull(data);
        ASSERT_TRUE(fit);
        const double logBeta = goldenMaximum(profile, std::log(0.02), std::log(100.0));
        EXPECT_NEAR(fit->fit.beta, std::exp(logBeta), 1e-5 * std::exp(logBeta));
    }
}

// Without truncation the fit is the ordinary censored maximum likelihood.
TEST(TruncatedWeibull, NoTruncationIsTheOrdinaryFit)
{
    const quorin::test::CensoredSample sample = quorin::test::censoredWeibullSample(11, 1.8, 120, 60, 0.3);
    const std::optional<TruncatedWeibullFit> fit = fitTruncatedWeibull({sample.complete, sample.suspensions, 0});
    const std::optional<WeibullFit> ordinary = fitWeibullMle(sample.complete, sample.suspensions);
    ASSERT_TRUE(fit && ordinary);
    EXPECT_NEAR(fit->fit.beta, ordinary->beta, 1e-9 * ordinary->beta);
    EXPECT_NEAR(fit->fit.eta, ordinary->eta, 1e-9 * ordinary->eta);
}

// The Fisher matrix against central second differences of the written-out likelihood in (ln β, ln η),
// and B10's bounds by the delta method from that matrix.
TEST(TruncatedWeibull, BoundsFromTheObservedInformation)
{
    const LifeData data = truncatedSample(5, 2.0, 30, 2.5, 40);
    const std::optional<TruncatedWeibullFit> fit = fitTruncatedWeibull(data);
    ASSERT_TRUE(fit && fit->covariance && fit->betaBounds && fit->etaBounds && fit->b10Bounds);
    const double a = std::log(fit->fit.beta), b = std::log(fit->fit.eta), h = 1e-4;
    const auto L = [&](double da, double db) { return conditionalLogLikelihood(data, std::exp(a + da), std::exp(b + db)); };
    const double iaa = -(L(h, 0) - 2 * L(0, 0) + L(-h, 0)) / (h * h);
    const double ibb = -(L(0, h) - 2 * L(0, 0) + L(0, -h)) / (h * h);
    const double iab = -(L(h, h) - L(h, -h) - L(-h, h) + L(-h, -h)) / (4 * h * h);
    const double det = iaa * ibb - iab * iab;
    EXPECT_NEAR(fit->covariance->logBeta, ibb / det, 1e-4 * ibb / det);
    EXPECT_NEAR(fit->covariance->logEta, iaa / det, 1e-4 * iaa / det);
    EXPECT_NEAR(fit->covariance->between, -iab / det, 1e-4 * std::abs(iab / det) + 1e-9);
    const double z = kNormalQuantile90;
    EXPECT_NEAR(fit->betaBounds->lower, fit->fit.beta * std::exp(-z * std::sqrt(ibb / det)), 1e-4 * fit->fit.beta);
    EXPECT_NEAR(fit->betaBounds->upper, fit->fit.beta * std::exp(z * std::sqrt(ibb / det)), 1e-4 * fit->fit.beta);
    EXPECT_NEAR(fit->b10Days, fit->fit.eta * std::pow(-std::log(0.9), 1 / fit->fit.beta), 1e-12 * fit->b10Days);
    EXPECT_LT(fit->b10Bounds->lower, fit->b10Days);
    EXPECT_GT(fit->b10Bounds->upper, fit->b10Days);
    EXPECT_NEAR(std::log(fit->b10Bounds->upper / fit->b10Days), std::log(fit->b10Days / fit->b10Bounds->lower), 1e-12);
}

// Large complete samples without truncation: Var(ln β̂) → 6/(π²n) = 0.6079/n and Var(ln η̂) → 1.1087/(β²n).
TEST(TruncatedWeibull, LargeSampleVariances)
{
    quorin::test::WeibullSampler sampler(21);
    LifeData data;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        data.lives.push_back(sampler.life(2.0, 100));
    const std::optional<TruncatedWeibullFit> fit = fitTruncatedWeibull(data);
    ASSERT_TRUE(fit && fit->covariance);
    EXPECT_NEAR(fit->covariance->logBeta * n, 0.6079, 0.03);
    EXPECT_NEAR(fit->covariance->logEta * n * fit->fit.beta * fit->fit.beta, 1.1087, 0.05);
}

// All lives equal (the repeat rule can make that): no finite shape, neither fit nor regression.
TEST(TruncatedWeibull, EqualLivesHaveNoFit)
{
    const LifeData data{{7, 7, 7, 7, 7, 7}, {7}, 2.5};
    EXPECT_FALSE(fitTruncatedWeibull(data));
    EXPECT_FALSE(fitTruncatedRegression(data));
    EXPECT_FALSE(fitWeibullRegression(data.lives, data.suspensions));
    EXPECT_FALSE(fitTruncatedWeibull({{5, 9}, {2}, 2.5})); // a suspension not above d′
}

// The regression on the conditional model settles near the truth on a large truncated sample, where
// the plain regression of the same points reads the truncation as a steeper shape.
TEST(TruncatedWeibull, RegressionCrossCheck)
{
    const LifeData data = truncatedSample(3, 1.0, 40, 6.5, 3000);
    const std::optional<WeibullFit> conditional = fitTruncatedRegression(data);
    const std::optional<WeibullFit> plain = fitWeibullRegression(data.lives, data.suspensions);
    ASSERT_TRUE(conditional && plain);
    EXPECT_NEAR(conditional->beta, 1.0, 0.08);
    EXPECT_NEAR(conditional->eta, 40, 4);
    EXPECT_GT(plain->beta, conditional->beta + 0.1);
    // Without truncation it is the plain regression.
    const LifeData whole{data.lives, data.suspensions, 0};
    const std::optional<WeibullFit> same = fitTruncatedRegression(whole);
    ASSERT_TRUE(same);
    EXPECT_NEAR(same->beta, plain->beta, 1e-12 * plain->beta);
    EXPECT_NEAR(same->eta, plain->eta, 1e-12 * plain->eta);

    // It stops where its rounds lead: one more round through the ranks read with its own R(d′) gives
    // the same line to far below the settling test's part in a million.
    const std::optional<WeibullFit> again = regressionThrough(conditionalRankPoints(data, *conditional));
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->beta, conditional->beta, 1e-9 * conditional->beta);
    EXPECT_NEAR(again->eta, conditional->eta, 1e-9 * conditional->eta);
}

// The lognormal recovers its parameters on a large truncated sample and beats the Weibull there.
TEST(TruncatedWeibull, LognormalFit)
{
    quorin::test::WeibullSampler sampler(8);
    LifeData data;
    data.truncation = 2.5;
    while (data.lives.size() < 4000) {
        // Box–Muller from the sampler's uniforms.
        const double z = std::sqrt(-2 * std::log(sampler.uniform())) * std::cos(2 * M_PI * sampler.uniform());
        const double t = std::exp(3.0 + 0.8 * z);
        if (t > data.truncation)
            data.lives.push_back(t);
    }
    const std::optional<LognormalFit> fit = fitTruncatedLognormal(data);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->mu, 3.0, 0.05);
    EXPECT_NEAR(fit->sigma, 0.8, 0.04);
    const std::optional<TruncatedWeibullFit> weibull = fitTruncatedWeibull(data);
    ASSERT_TRUE(weibull);
    EXPECT_GT(fit->logLikelihood, weibull->logLikelihood + 10);
}

// The lognormal fit is the maximum of its likelihood written out term by term (ln f of each life, ln Q of
// each suspension, less ln Q at d′ for every value): its value there, and no higher value a small step
// away in μ or σ, for samples with suspensions, heavy truncation and few lives.
TEST(TruncatedWeibull, LognormalAtItsMaximum)
{
    const auto logTail = [](double z) { return std::log(0.5 * std::erfc(z / std::sqrt(2.0))); };
    const auto logLikelihood = [&](const LifeData &data, double mu, double sigma) {
        double sum = 0;
        for (double t : data.lives) {
            const double z = (std::log(t) - mu) / sigma;
            sum += -std::log(t * sigma * std::sqrt(2 * M_PI)) - 0.5 * z * z;
        }
        for (double s : data.suspensions)
            sum += logTail((std::log(s) - mu) / sigma);
        if (data.truncation > 0)
            sum -= double(data.lives.size() + data.suspensions.size()) *
                   logTail((std::log(data.truncation) - mu) / sigma);
        return sum;
    };
    struct Case {
        double beta, eta, truncation;
        int lives;
    };
    for (const Case &c : {Case{1.5, 40, 2.5, 300}, Case{0.7, 20, 6.5, 60}, Case{3.0, 12, 2.5, 25}}) {
        SCOPED_TRACE(c.lives);
        LifeData data = truncatedSample(std::uint64_t(70 + c.lives), c.beta, c.eta, c.truncation, c.lives);
        data.suspensions.push_back(c.truncation + c.eta); // one at least, however the draw fell
        const std::optional<LognormalFit> fit = fitTruncatedLognormal(data);
        ASSERT_TRUE(fit);
        const double best = logLikelihood(data, fit->mu, fit->sigma);
        EXPECT_NEAR(fit->logLikelihood, best, 1e-9 * std::abs(best));
        for (const auto &[dMu, dLogSigma] : {std::pair{1e-3, 0.0}, {-1e-3, 0.0}, {0.0, 1e-3}, {0.0, -1e-3}})
            EXPECT_LT(logLikelihood(data, fit->mu + dMu, fit->sigma * std::exp(dLogSigma)), best);
    }
}
