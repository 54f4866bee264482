#include "reliability/ReliabilityRun.h"
#include "reliability/ReliabilityTable.h"

#include "CycleFixture.h"
#include "db/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin;
using namespace quorin::reliability;

namespace {

ReliabilityRequest fixtureRequest()
{
    ReliabilityRequest request;
    request.cycle.startDate = dateText(test::fixtureStart());
    request.cycle.endDate = dateText(test::fixtureEnd());
    request.cycle.equipmentNumbers = {QStringLiteral("A-1"), QStringLiteral("B-2")};
    request.cycle.faultTypes = {QStringLiteral("电机过热"), QStringLiteral("皮带断裂"), QStringLiteral("液压泄漏"),
                                QStringLiteral("轴承磨损")};
    return request;
}

} // namespace

// The fixture over 2024 with the defaults (frequency 2, interval 3, T 14, cost ratio 5):
// 电机过热: A-1 Feb 1 and Mar 2: one interval of 30 days, Dec 31 − Mar 2 = 304 suspended; MTBF 334,
//          MTTR (1.5 + 2.5)/2 = 2.
// 轴承磨损: A-1 Jan 1, 10, 20 (Jan 2 a repeat), B-2 Jan 5, 15: intervals 9, 10, 10; suspended 346 and
//          351; MTBF (29 + 697)/3 = 242; MTTR 21/5 = 4.2. The 2023 record lies outside the period.
// 液压泄漏 has one record (below the frequency), 皮带断裂 none: no rows.
TEST(ReliabilityRun, FixtureByHand)
{
    test::TestDatabase database;
    test::addCycleFixture(database);
    const ReliabilityResult result = runReliabilityAnalysis(fixtureRequest(), database.database());
    ASSERT_TRUE(result.completed()) << result.message.toStdString();
    ASSERT_EQ(result.rows.size(), 2);

    const ReliabilityRow &motor = result.rows[0];
    EXPECT_EQ(motor.number, 1);
    EXPECT_EQ(motor.faultType, QStringLiteral("电机过热"));
    EXPECT_EQ(motor.figures.failures, 2);
    EXPECT_EQ(motor.figures.suspensions, 1);
    EXPECT_EQ(motor.completeDays, std::vector<double>{30});
    EXPECT_EQ(motor.suspensionDays, std::vector<double>{304});
    EXPECT_DOUBLE_EQ(*motor.figures.mtbfDays, 334);
    EXPECT_DOUBLE_EQ(*motor.figures.mttrHours, 2);

    const ReliabilityRow &bearing = result.rows[1];
    EXPECT_EQ(bearing.number, 2);
    EXPECT_EQ(bearing.faultType, QStringLiteral("轴承磨损"));
    EXPECT_EQ(bearing.figures.failures, 5);
    EXPECT_EQ(bearing.figures.suspensions, 2);
    EXPECT_DOUBLE_EQ(*bearing.figures.mtbfDays, 242);
    EXPECT_NEAR(*bearing.figures.meanIntervalDays, 29.0 / 3, 1e-12);
    EXPECT_NEAR(*bearing.figures.mttrHours, 4.2, 1e-12);
    // Over 366 days: Σ t = 0 + 9 + 19 + 4 + 14 = 46, Σ T/2 = 5·183; √(5·366²/12).
    EXPECT_NEAR(*bearing.figures.laplaceU, (46 - 915) / std::sqrt(5 * 366.0 * 366 / 12), 1e-12);
    EXPECT_EQ(bearing.figures.trend, Trend::Improving);

    // The CSV row as the CLI writes it.
    EXPECT_EQ(reliabilityCsvCells(bearing),
              (QStringList{"2", "轴承磨损", "5", "2", "242.0000", "9.6667", "4.2000", "0.9993", "", "", "", "", "数据不足",
                           "", "", "14.0000", "改善", "-3.6783"}));
}

TEST(ReliabilityRun, RefusesLikeTheCycleAnalysisAndABadCostRatio)
{
    test::TestDatabase database;
    test::addCycleFixture(database);
    struct Case {
        const char *name;
        std::function<void(ReliabilityRequest &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"no equipment", [](ReliabilityRequest &r) { r.cycle.equipmentNumbers.clear(); }, analysis::kRefuseNoEquipment},
        {"T of 0", [](ReliabilityRequest &r) { r.cycle.maintenanceCycle = QStringLiteral("0"); },
         analysis::kRefuseMaintenanceCycle},
        {"cost ratio 0", [](ReliabilityRequest &r) { r.costRatio = QStringLiteral("0"); }, kRefuseCostRatio},
        {"cost ratio text", [](ReliabilityRequest &r) { r.costRatio = QStringLiteral("abc"); }, kRefuseCostRatio},
    };
    for (const Case &c : cases) {
        ReliabilityRequest request = fixtureRequest();
        c.change(request);
        const ReliabilityResult result = runReliabilityAnalysis(request, database.database());
        EXPECT_EQ(result.status, analysis::CycleRunStatus::Refused) << c.name;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.name;
    }
}

TEST(ReliabilityRun, CsvHeader)
{
    const QByteArray csv = reliabilityCsv({}, CsvForm::Stream);
    EXPECT_EQ(QString::fromUtf8(csv),
              QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天,平均间隔天,MTTR小时,可用度,β_MLE,η_MLE,β_回归,η_回归,"
                             "失效模式,B10天,建议周期天,当前周期天,趋势,U\r\n"));
}

// Sorting by a column keeps the run's order among equal keys in both directions.
TEST(ReliabilityRun, SortsByGridColumn)
{
    test::TestDatabase database;
    test::addCycleFixture(database);
    QList<ReliabilityRow> rows = runReliabilityAnalysis(fixtureRequest(), database.database()).rows;
    ASSERT_EQ(rows.size(), 2);
    sortReliabilityRows(rows, 4, analysis::SortDirection::Ascending); // MTBF: 242 before 334
    EXPECT_EQ(rows[0].faultType, QStringLiteral("轴承磨损"));
    sortReliabilityRows(rows, 4, analysis::SortDirection::Descending);
    EXPECT_EQ(rows[0].faultType, QStringLiteral("电机过热"));
    sortReliabilityRows(rows, 13, analysis::SortDirection::Descending); // equal T: run order
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[1].number, 2);
}
