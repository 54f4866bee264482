#include "reliability/FitWorker.h"
#include "reliability/ReliabilityFigures.h"
#include "reliability/ReliabilityTable.h"
#include "reliability/TruncatedWeibull.h"

#include "WeibullSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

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
// B on Jan 5 (5 h), 15 (6 h). Failures 5; lives from the last repeat: 8 (Jan 2 → 10), 10, 10;
// suspended 11 (A) and 16 (B). MTBF (28 + 27)/3; mean 28/3; MTTR 21 h / 5 = 4.2; availability 440/444.2.
// Trend over 31 days, failures at the middle of their days: Σ(t − 15.5) = (0.5 + 9.5 + 19.5 + 4.5 + 14.5)
// − 5·15.5 = −29, over √(5·961/12). Three lives are too few to fit.
TEST(ReliabilityFigures, HandWorkedPlant)
{
    FaultTypeSample sample;
    const QDate end = kDay0.addDays(30);
    sample.add(seriesOf({{0, 2}, {1, 1}, {9, 3}, {19, 4}}, 3, 30), kDay0, end);
    sample.add(seriesOf({{4, 5}, {14, 6}}, 3, 30), kDay0, end);
    const ReliabilityFigures f = computeReliabilityFigures(sample, {14, 5, 3});
    EXPECT_EQ(f.failures, 5);
    EXPECT_EQ(f.suspensions, 2);
    EXPECT_EQ(f.completeIntervals, 3);
    EXPECT_NEAR(*f.mtbfDays, 55.0 / 3, 1e-12);
    EXPECT_NEAR(*f.meanIntervalDays, 28.0 / 3, 1e-12);
    EXPECT_NEAR(*f.mttrHours, 4.2, 1e-12);
    EXPECT_NEAR(*f.availability, 440.0 / 444.2, 1e-12);
    EXPECT_NEAR(*f.laplaceU, -29 / std::sqrt(5 * 961 / 12.0), 1e-12);
    EXPECT_EQ(f.trend, Trend::None);
    EXPECT_EQ(f.pattern, FailurePattern::TooFewData);
    EXPECT_EQ(failurePatternText(f.pattern), QStringLiteral("数据不足"));
    EXPECT_FALSE(f.fit);
    EXPECT_FALSE(f.b10Days);
    EXPECT_FALSE(f.cycle);
    EXPECT_FALSE(f.verdict);
    EXPECT_EQ(f.currentCycleDays, 14);
    EXPECT_DOUBLE_EQ(f.truncationDays, 2.5);
}

// The trend starts at each equipment's own observation start: a machine first logged on day 10
// observed to day 29 (T = 20) with failures on days 12 and 25: Σ(t − 10) = (2.5 − 10) + (15.5 − 10) = −2,
// over √(2·400/12).
TEST(ReliabilityFigures, TrendFromTheObservationStart)
{
    FaultTypeSample sample;
    sample.add(seriesOf({{12, 1}, {25, 1}}, 3, 29), kDay0.addDays(10), kDay0.addDays(29));
    const ReliabilityFigures f = computeReliabilityFigures(sample, {14, 5, 3});
    EXPECT_NEAR(*f.laplaceU, -2 / std::sqrt(2 * 400 / 12.0), 1e-12);
}

// Failures without a complete interval: no MTBF and no availability, but MTTR.
TEST(ReliabilityFigures, NoIntervals)
{
    FaultTypeSample sample;
    sample.add(seriesOf({{0, 3}, {1, 1}}, 3, 30), kDay0, kDay0.addDays(30));
    const ReliabilityFigures f = computeReliabilityFigures(sample, {14, 5, 3});
    EXPECT_EQ(f.failures, 1);
    EXPECT_EQ(f.suspensions, 1);
    EXPECT_FALSE(f.mtbfDays);
    EXPECT_FALSE(f.meanIntervalDays);
    EXPECT_FALSE(f.availability);
    EXPECT_NEAR(*f.mttrHours, 4, 1e-12);
}

namespace {

// A sample of `lives` Weibull lives above d′ = 2.5 (whole days, as a log gives them) and a few suspensions.
FaultTypeSample weibullSample(std::uint64_t seed, double beta, double eta, int lives)
{
    quorin::test::WeibullSampler sampler(seed);
    FaultTypeSample sample;
    while (int(sample.completeDays.size()) < lives) {
        const double t = std::round(sampler.life(beta, eta));
        if (t >= 3)
            sample.completeDays.push_back(t);
    }
    sample.suspensionDays = {std::round(eta / 2), std::round(eta)};
    sample.failures = lives + 2;
    return sample;
}

} // namespace

// From five lives on the likelihood fit is shown with its bounds; below, 数据不足.
TEST(ReliabilityFigures, FitFromFiveLives)
{
    for (const int lives : {4, 5, 40}) {
        SCOPED_TRACE(lives);
        const ReliabilityFigures f = computeReliabilityFigures(weibullSample(7, 3.0, 60, lives), {14, 5, 3});
        if (lives < 5) {
            EXPECT_EQ(f.pattern, FailurePattern::TooFewData);
            EXPECT_FALSE(f.fit);
            continue;
        }
        ASSERT_TRUE(f.fit && f.betaBounds && f.etaBounds && f.b10Bounds && f.shapeOnePValue);
        EXPECT_EQ(f.pattern, patternOfBounds(f.fit->beta, *f.betaBounds));
        EXPECT_TRUE(f.betaBounds->contains(f.fit->beta));
        EXPECT_NEAR(weibullUnreliability(*f.fit, *f.b10Days), 0.1, 1e-12);
        ASSERT_TRUE(f.bestDistribution && f.deltaAic);
        EXPECT_GE(*f.deltaAic, 0);
    }
}

// A clear wear-out: a cycle with its range, recommended (it saves well over 5%), and the current T
// judged against the range.
TEST(ReliabilityFigures, WearOutGetsACycleWithItsRange)
{
    const ReliabilityFigures f = computeReliabilityFigures(weibullSample(9, 2.5, 60, 80), {14, 5, 3});
    ASSERT_TRUE(isWearOut(f.pattern));
    ASSERT_TRUE(f.cycle && f.cycle->range && f.recommendedDays());
    EXPECT_NEAR(f.cycle->optimum.days, optimalAgeReplacement(*f.fit, 1, 5)->days, 1e-9);
    EXPECT_GE(f.cycle->optimum.saving, kMinimumSaving);
    EXPECT_TRUE(f.cycle->range->contains(f.cycle->optimum.days));
    // The range's ends are the cycles at β's bounds with η re-fitted there.
    const LifeData data = lifeDataOf(weibullSample(9, 2.5, 60, 80).completeDays,
                                     weibullSample(9, 2.5, 60, 80).suspensionDays, {14, 5, 3});
    const double atLow = optimalAgeReplacement({f.betaBounds->lower, truncatedWeibullScale(data, f.betaBounds->lower)}, 1, 5)->days;
    const double atHigh = optimalAgeReplacement({f.betaBounds->upper, truncatedWeibullScale(data, f.betaBounds->upper)}, 1, 5)->days;
    EXPECT_NEAR(f.cycle->range->lower, std::min({atLow, atHigh, f.cycle->optimum.days}), 1e-9);
    EXPECT_NEAR(f.cycle->range->upper, std::max({atLow, atHigh, f.cycle->optimum.days}), 1e-9);
    EXPECT_EQ(f.verdict, verdictOf(14, *f.cycle->range));
    EXPECT_EQ(f.verdict, CycleVerdict::TooShort);
}

// A plan's figures are the analysis's own, to the bit, across the patterns (too few lives, early,
// no wear-out, wear-out with and without a cycle worth having).
TEST(ReliabilityFigures, PlanFiguresAreTheAnalysisFigures)
{
    struct Case { std::uint64_t seed; double beta; double eta; int lives; };
    std::set<FailurePattern> patterns;
    for (const Case c : {Case{1, 3.0, 60, 4}, Case{2, 0.6, 90, 60}, Case{3, 1.0, 120, 200}, Case{9, 2.5, 60, 80},
                         Case{4, 1.05, 200, 6000}}) {
        SCOPED_TRACE(c.seed);
        const FaultTypeSample sample = weibullSample(c.seed, c.beta, c.eta, c.lives);
        const ReliabilitySettings settings{14, 5, 3};
        const ReliabilityFigures full = computeReliabilityFigures(sample, settings);
        const ReliabilityFigures plan = computePlanFigures(sample.completeDays, sample.suspensionDays, settings);
        EXPECT_EQ(plan.pattern, full.pattern);
        patterns.insert(full.pattern);
        ASSERT_EQ(bool(plan.fit), bool(full.fit));
        if (full.fit) {
            EXPECT_EQ(plan.fit->beta, full.fit->beta);
            EXPECT_EQ(plan.fit->eta, full.fit->eta);
            EXPECT_EQ(plan.betaBounds->lower, full.betaBounds->lower);
            EXPECT_EQ(plan.betaBounds->upper, full.betaBounds->upper);
        }
        ASSERT_EQ(bool(plan.cycle), bool(full.cycle));
        if (full.cycle) {
            EXPECT_EQ(plan.cycle->optimum.days, full.cycle->optimum.days);
        }
        EXPECT_EQ(plan.recommendedDays(), full.recommendedDays());
    }
    EXPECT_EQ(patterns, (std::set<FailurePattern>{FailurePattern::TooFewData, FailurePattern::Early,
                                                  FailurePattern::NoWearOut, FailurePattern::WearOut}));
}

// The regression cross-check (β_回归, η_回归) is fitted when the CSV is written, from the lives the row
// keeps and the truncation its figures were fitted at; below five lives the cells stay empty.
TEST(ReliabilityFigures, CsvRegressionFromTheRowsLives)
{
    const ReliabilitySettings settings{14, 5, 12}; // d = 12: truncated at 11.5, which moves the line
    for (const int lives : {4, 80}) {
        SCOPED_TRACE(lives);
        FaultTypeSample sample = weibullSample(5, 2.0, 40, lives);
        std::erase_if(sample.completeDays, [](double days) { return days < 12; });
        TalliedLives tallied = talliedLivesOf(sample.completeDays, sample.suspensionDays, settings);
        ReliabilityRow row;
        row.figures = computeReliabilityFigures(sample, tallied, settings);
        row.completeDays = tallied.lives;
        row.suspensionDays = tallied.suspensions;
        const QStringList cells = reliabilityCsvCells(row);
        const QStringList headings = reliabilityCsvHeadings(false);
        const qsizetype beta = headings.indexOf(QStringLiteral("β_回归"));
        const qsizetype eta = headings.indexOf(QStringLiteral("η_回归"));
        ASSERT_GE(beta, 0);
        if (sample.completeDays.size() < size_t(kMinimumIntervalsToFit)) {
            EXPECT_TRUE(cells[beta].isEmpty());
            EXPECT_TRUE(cells[eta].isEmpty());
            continue;
        }
        const std::optional<WeibullFit> truncated = fitTruncatedRegression(tallied);
        const std::optional<WeibullFit> untruncated =
            fitTruncatedRegression(TalliedLives{tallied.lives, tallied.suspensions, 0});
        ASSERT_TRUE(truncated && untruncated);
        ASSERT_GT(std::abs(truncated->beta - untruncated->beta), 1e-3); // the truncation shows in the cells
        EXPECT_NEAR(cells[beta].toDouble(), truncated->beta, 5e-5);
        EXPECT_NEAR(cells[eta].toDouble(), truncated->eta, 5e-5);
    }
}

// β = 1.05 on many lives: the bounds say wear-out, but the cost curve is nearly flat, so the row gets
// no cycle ("无需定期更换（节省不足5%）") and no verdict on the current cycle.
TEST(ReliabilityFigures, BarelyWearingOutGetsNoCycle)
{
    const ReliabilityFigures f = computeReliabilityFigures(weibullSample(4, 1.05, 200, 6000), {14, 5, 3});
    ASSERT_TRUE(f.fit && f.betaBounds);
    EXPECT_NEAR(f.fit->beta, 1.05, 0.03);
    ASSERT_TRUE(isWearOut(f.pattern)) << f.betaBounds->lower;
    ASSERT_TRUE(f.cycle);
    EXPECT_LT(f.cycle->optimum.saving, kMinimumSaving);
    EXPECT_FALSE(f.recommendedDays());
    EXPECT_FALSE(f.recommendedRange());
    EXPECT_FALSE(f.verdict);
    EXPECT_EQ(noCycleText(), QStringLiteral("无需定期更换（节省不足5%）"));
}

TEST(ReliabilityFigures, PatternFromTheBounds)
{
    const struct {
        double beta;
        Interval bounds;
        FailurePattern pattern;
        const char *text;
    } cases[] = {
        {0.6, {0.4, 0.99}, FailurePattern::Early, "早期失效：检查安装与修复质量"},
        {0.8, {0.5, 1.0}, FailurePattern::NoWearOut, "未见耗损：定期更换无益，宜状态监测"},
        {1.3, {0.95, 1.7}, FailurePattern::NoWearOut, "未见耗损：定期更换无益，宜状态监测"},
        {1.15, {1.0, 1.3}, FailurePattern::NoWearOut, "未见耗损：定期更换无益，宜状态监测"},
        {1.2, {1.01, 1.4}, FailurePattern::WearOut, "耗损失效：预防维修有效"},
        {4.0, {3.0, 5.0}, FailurePattern::WearOut, "耗损失效：预防维修有效"},
        {4.5, {3.0, 6.0}, FailurePattern::RapidWearOut, "快速耗损：预防维修很有效"},
        {4.5, {0.9, 9.0}, FailurePattern::NoWearOut, "未见耗损：定期更换无益，宜状态监测"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.beta);
        EXPECT_EQ(patternOfBounds(c.beta, c.bounds), c.pattern);
        EXPECT_EQ(failurePatternText(patternOfBounds(c.beta, c.bounds)), QString::fromUtf8(c.text));
    }
}

TEST(ReliabilityFigures, CycleVerdictAgainstTheRange)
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
        SCOPED_TRACE(c.current);
        EXPECT_EQ(verdictOf(c.current, Interval{80, 120}), c.verdict);
        EXPECT_EQ(cycleVerdictText(verdictOf(c.current, Interval{80, 120})), QString::fromUtf8(c.text));
    }
}

// The run fits on a thread of its own while it reads the next type: every type comes back, in the
// order handed in (also when more are handed in than may wait), with the figures fitted inline.
TEST(FitWorker, TypesComeBackInOrderWithTheFiguresFittedInline)
{
    const ReliabilitySettings settings{14, 5, 3};
    std::vector<FaultTypeSample> inline_;
    std::vector<FitWorker::Fitted> fitted;
    {
        FitWorker worker(settings);
        for (int type = 0; type < 30; ++type) {
            FitWorker::Job job;
            job.index = type;
            for (int group = 0; group < type % 3; ++group) {
                FaultTypeSample sample = weibullSample(std::uint64_t(100 + 3 * type + group), 0.8 + 0.1 * type, 60,
                                                       6 + 7 * group);
                std::reverse(sample.completeDays.begin(), sample.completeDays.end()); // the worker tallies
                inline_.push_back(sample);
                ReliabilityRow row;
                row.faultType = QString::number(type);
                job.rows.emplace_back(std::move(row), std::move(sample));
            }
            worker.submit(std::move(job));
            for (FitWorker::Fitted &f : worker.take(false))
                fitted.push_back(std::move(f));
        }
        for (FitWorker::Fitted &f : worker.take(true))
            fitted.push_back(std::move(f));
        EXPECT_TRUE(worker.take(true).empty());
    }
    ASSERT_EQ(fitted.size(), 30u);
    std::size_t next = 0;
    for (qsizetype type = 0; type < 30; ++type) {
        ASSERT_EQ(fitted[size_t(type)].index, type);
        ASSERT_EQ(fitted[size_t(type)].rows.size(), type % 3);
        for (const ReliabilityRow &row : fitted[size_t(type)].rows) {
            FaultTypeSample sample = inline_[next++];
            std::sort(sample.completeDays.begin(), sample.completeDays.end());
            const ReliabilityFigures expected = computeReliabilityFigures(sample, settings);
            EXPECT_EQ(row.faultType, QString::number(type));
            EXPECT_EQ(row.completeDays.expanded(), sample.completeDays);
            ASSERT_EQ(bool(row.figures.fit), bool(expected.fit));
            if (expected.fit) {
                EXPECT_EQ(row.figures.fit->beta, expected.fit->beta);
                EXPECT_EQ(row.figures.fit->eta, expected.fit->eta);
            }
            EXPECT_EQ(row.figures.pattern, expected.pattern);
        }
    }
    EXPECT_EQ(next, inline_.size());
}

// The run steps each equipment's records straight into the sample: the same sample, to the bit, as
// adding the series built from them (repeats, renewals, a known life start, a record before the
// machine's observation starts and one after the end).
TEST(ReliabilityFigures, RecordsSteppedAsTheSeriesAdds)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, double>> records; // day, hours
        std::vector<int> renewals;
        int knownStart; // -1: none
        int observationStart;
    };
    const Case cases[] = {
        {"repeats", {{0, 2}, {1, 1}, {9, 3}, {19, 4.5}}, {}, -1, 0},
        {"renewals", {{3, 1}, {20, 2}, {41, 0.5}, {70, 1}}, {10, 30, 31, 60}, -1, 0},
        {"known start, before observation", {{2, 1}, {25, 2}, {26, 1}, {55, 3}}, {40}, 0, 5},
        {"no records, known start", {}, {12, 50}, 3, 3},
        {"a record after the end", {{5, 1}, {40, 2}, {200, 7}}, {}, -1, 0},
    };
    const QDate end = kDay0.addDays(120);
    for (const Case &c : cases) {
        std::vector<FaultRecord> records;
        for (const auto &[day, hours] : c.records)
            records.push_back({kDay0.addDays(day), hours});
        std::vector<QDate> renewals;
        for (int day : c.renewals)
            renewals.push_back(kDay0.addDays(day));
        const QDate known = c.knownStart < 0 ? QDate() : kDay0.addDays(c.knownStart);
        const QDate observed = kDay0.addDays(c.observationStart);
        FaultTypeSample bySeries, stepped;
        for (int twice = 0; twice < 2; ++twice) { // a second equipment on top of the first
            bySeries.add(buildFailureSeries(records, 3, end, renewals, known), observed, end);
            stepped.addRecords(records.data(), records.data() + records.size(), 3, end, renewals, known, observed);
        }
        EXPECT_EQ(stepped.records, bySeries.records) << c.name;
        EXPECT_EQ(stepped.failures, bySeries.failures) << c.name;
        EXPECT_EQ(stepped.completeDays, bySeries.completeDays) << c.name;
        EXPECT_EQ(stepped.suspensionDays, bySeries.suspensionDays) << c.name;
        EXPECT_EQ(stepped.downtimeHours, bySeries.downtimeHours) << c.name;
        EXPECT_EQ(stepped.trend.statistic(), bySeries.trend.statistic()) << c.name;
        EXPECT_FALSE(bySeries.completeDays.empty() && bySeries.suspensionDays.empty()) << c.name;
    }
}
