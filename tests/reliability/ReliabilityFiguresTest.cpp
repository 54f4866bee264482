#include "reliability/ReliabilityFigures.h"

#include "WeibullSamples.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::reliability;

namespace {

const QDate kDay0(2024, 1, 1);

FailureSeries seriesOf(const std::vector<std::pair<int, double>> &records, double minInterval, int endDay)
{
    std::vector<FaultRecord> faultRecords;
    for (const auto &[day, hours] : records)
        faultRecords.push_back({kDay0.addDays(day), hours});
    return buildFailureSeries(faultRecords, minInterval, kDay0.addDays(endDay));
}

} // namespace

// Two machines in January (interval 3, T 14): A on Jan 1 (2 h), 2 (1 h, a repeat), 10 (3 h), 20 (4 h);
// B on Jan 5 (5 h), 15 (6 h). Failures 5; complete 9, 10, 10; suspended 11 (A) and 16 (B).
// MTBF (29 + 27)/3 = 18.6667; mean 29/3; MTTR 21 h / 5 = 4.2; availability 448/452.2.
// Trend over 31 days: Σ(t − 15.5) = (0 + 9 + 19 + 4 + 14) − 5·15.5 = −31.5, √(5·961/12); U ≈ −1.5742.
// Three intervals are too few to fit.
TEST(ReliabilityFigures, HandWorkedPlant)
{
    FaultTypeSample sample;
    const QDate end = kDay0.addDays(30);
    sample.add(seriesOf({{0, 2}, {1, 1}, {9, 3}, {19, 4}}, 3, 30), kDay0, end);
    sample.add(seriesOf({{4, 5}, {14, 6}}, 3, 30), kDay0, end);
    const ReliabilityFigures f = computeReliabilityFigures(sample, {14, 5});
    EXPECT_EQ(f.failures, 5);
    EXPECT_EQ(f.suspensions, 2);
    EXPECT_EQ(f.completeIntervals, 3);
    EXPECT_NEAR(*f.mtbfDays, 56.0 / 3, 1e-12);
    EXPECT_NEAR(*f.meanIntervalDays, 29.0 / 3, 1e-12);
    EXPECT_NEAR(*f.mttrHours, 4.2, 1e-12);
    EXPECT_NEAR(*f.availability, 448.0 / 452.2, 1e-12);
    EXPECT_NEAR(*f.laplaceU, -31.5 / std::sqrt(5 * 961 / 12.0), 1e-12);
    EXPECT_EQ(f.trend, Trend::None);
    EXPECT_EQ(f.pattern, FailurePattern::TooFewData);
    EXPECT_EQ(failurePatternText(f.pattern), QStringLiteral("数据不足"));
    EXPECT_FALSE(f.likelihoodFit);
    EXPECT_FALSE(f.regressionFit);
    EXPECT_FALSE(f.b10Days);
    EXPECT_FALSE(f.recommended);
    EXPECT_FALSE(f.verdict);
    EXPECT_EQ(f.currentCycleDays, 14);
}

// Failures without a complete interval: no MTBF and no availability, but MTTR.
TEST(ReliabilityFigures, NoIntervals)
{
    FaultTypeSample sample;
    sample.add(seriesOf({{0, 3}, {1, 1}}, 3, 30), kDay0, kDay0.addDays(30));
    const ReliabilityFigures f = computeReliabilityFigures(sample, {14, 5});
    EXPECT_EQ(f.failures, 1);
    EXPECT_EQ(f.suspensions, 1);
    EXPECT_FALSE(f.mtbfDays);
    EXPECT_FALSE(f.meanIntervalDays);
    EXPECT_FALSE(f.availability);
    EXPECT_NEAR(*f.mttrHours, 4, 1e-12);
}

// From five complete intervals on both fits are made; the regression is shown below ten, the
// likelihood fit from ten. B10 and the recommended cycle follow the shown fit.
TEST(ReliabilityFigures, ShownFitByIntervalCount)
{
    for (const int intervals : {4, 5, 9, 10, 40}) {
        quorin::test::WeibullSampler sampler(7);
        FaultTypeSample sample;
        sample.failures = intervals + 1;
        for (int i = 0; i < intervals; ++i)
            sample.completeDays.push_back(std::round(sampler.life(3.0, 60)) + 1);
        sample.suspensionDays = {20};
        const ReliabilityFigures f = computeReliabilityFigures(sample, {14, 5});
        if (intervals < 5) {
            EXPECT_EQ(f.pattern, FailurePattern::TooFewData) << intervals;
            continue;
        }
        ASSERT_TRUE(f.likelihoodFit && f.regressionFit) << intervals;
        EXPECT_EQ(f.shownMethod, intervals >= 10 ? FitMethod::Likelihood : FitMethod::Regression) << intervals;
        const WeibullFit shown = *f.shownFit();
        EXPECT_EQ(f.pattern, patternOfShape(shown.beta)) << intervals;
        EXPECT_NEAR(*f.b10Days, shown.eta * std::pow(0.105360515657826, 1 / shown.beta), 1e-9 * shown.eta);
        // B10 is where one in ten has failed.
        EXPECT_NEAR(weibullUnreliability(shown, *f.b10Days), 0.1, 1e-12);
        ASSERT_EQ(bool(f.recommended), shown.beta > 1) << intervals;
        if (f.recommended) {
            EXPECT_NEAR(f.recommended->days, optimalAgeReplacement(shown, 1, 5)->days, 1e-9) << intervals;
            EXPECT_EQ(f.verdict, verdictOf(14, f.recommended->days)) << intervals;
        }
    }
}

TEST(ReliabilityFigures, PatternBoundaries)
{
    const struct {
        double beta;
        FailurePattern pattern;
        const char *text;
    } cases[] = {
        {0.5, FailurePattern::Early, "早期失效：检查安装与修复质量"},
        {0.89, FailurePattern::Early, "早期失效：检查安装与修复质量"},
        {0.9, FailurePattern::Random, "随机失效：缩短周期无效，宜状态监测"},
        {1.1, FailurePattern::Random, "随机失效：缩短周期无效，宜状态监测"},
        {1.11, FailurePattern::WearOut, "耗损失效：预防维修有效"},
        {4.0, FailurePattern::WearOut, "耗损失效：预防维修有效"},
        {4.01, FailurePattern::RapidWearOut, "快速耗损：预防维修很有效"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(patternOfShape(c.beta), c.pattern) << c.beta;
        EXPECT_EQ(failurePatternText(patternOfShape(c.beta)), QString::fromUtf8(c.text)) << c.beta;
    }
}

TEST(ReliabilityFigures, CycleVerdictWithinTwentyPercent)
{
    const struct {
        double current;
        CycleVerdict verdict;
        const char *text;
    } cases[] = {
        {121, CycleVerdict::TooLong, "当前周期偏长"}, {120, CycleVerdict::Right, "当前周期合适"},
        {100, CycleVerdict::Right, "当前周期合适"},   {80, CycleVerdict::Right, "当前周期合适"},
        {79, CycleVerdict::TooShort, "当前周期偏短"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(verdictOf(c.current, 100), c.verdict) << c.current;
        EXPECT_EQ(cycleVerdictText(verdictOf(c.current, 100)), QString::fromUtf8(c.text)) << c.current;
    }
}
