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

// The fixture over 2024 with the defaults (interval 3, T 14, cost ratio 5); every equipment with a
// record of a type takes part (the minimum frequency is the cycle analysis's alone):
// 电机过热: A-1 Feb 1 and Mar 2: one life of 30 days, Dec 31 − Mar 2 = 304 suspended; MTBF 334,
//          MTTR (1.5 + 2.5)/2 = 2.
// 液压泄漏: B-2 Apr 1 only: no life, Dec 31 − Apr 1 = 274 suspended.
// 轴承磨损: A-1 Jan 1, 10, 20 (Jan 2 a repeat, so the first life is Jan 2 → 10), B-2 Jan 5, 15: lives 8,
//          10, 10; suspended 346 and 351; MTBF (28 + 697)/3; MTTR 21/5 = 4.2. The 2023 record lies
//          outside the period. Trend: A-1 (first logged 2023) is observed from Jan 1 for 366 days,
//          B-2 (first logged Jan 5) from Jan 5 for 362; failures at the middle of their days.
TEST(ReliabilityRun, FixtureByHand)
{
    test::TestDatabase database;
    test::addCycleFixture(database);
    const ReliabilityResult result = runReliabilityAnalysis(fixtureRequest(), database.database());
    ASSERT_TRUE(result.completed()) << result.message.toStdString();
    ASSERT_EQ(result.rows.size(), 3);

    const ReliabilityRow &motor = result.rows[0];
    EXPECT_EQ(motor.number, 1);
    EXPECT_EQ(motor.faultType, QStringLiteral("电机过热"));
    EXPECT_EQ(motor.figures.failures, 2);
    EXPECT_EQ(motor.figures.suspensions, 1);
    EXPECT_EQ(motor.completeDays, std::vector<double>{30});
    EXPECT_EQ(motor.suspensionDays, std::vector<double>{304});
    EXPECT_DOUBLE_EQ(*motor.figures.mtbfDays, 334);
    EXPECT_DOUBLE_EQ(*motor.figures.mttrHours, 2);

    const ReliabilityRow &leak = result.rows[1];
    EXPECT_EQ(leak.faultType, QStringLiteral("液压泄漏"));
    EXPECT_EQ(leak.figures.failures, 1);
    EXPECT_EQ(leak.suspensionDays, std::vector<double>{274});

    const ReliabilityRow &bearing = result.rows[2];
    EXPECT_EQ(bearing.number, 3);
    EXPECT_EQ(bearing.faultType, QStringLiteral("轴承磨损"));
    EXPECT_EQ(bearing.figures.failures, 5);
    EXPECT_EQ(bearing.completeDays, (std::vector<double>{8, 10, 10}));
    EXPECT_EQ(bearing.suspensionDays, (std::vector<double>{346, 351}));
    EXPECT_NEAR(*bearing.figures.mtbfDays, 725.0 / 3, 1e-12);
    EXPECT_NEAR(*bearing.figures.meanIntervalDays, 28.0 / 3, 1e-12);
    EXPECT_NEAR(*bearing.figures.mttrHours, 4.2, 1e-12);
    const double deviation = (0.5 + 9.5 + 19.5 - 3 * 183) + (0.5 + 10.5 - 2 * 181);
    const double u = deviation / std::sqrt((3 * 366.0 * 366 + 2 * 362.0 * 362) / 12);
    EXPECT_NEAR(*bearing.figures.laplaceU, u, 1e-12);
    EXPECT_EQ(bearing.figures.trend, Trend::Improving);

    // The CSV row as the CLI writes it.
    EXPECT_EQ(reliabilityCsvCells(bearing),
              (QStringList{"3", "轴承磨损", "5", "2", "241.6667", "9.3333", "4.2000", "0.9993", "", "", "", "", "", "", "",
                           "数据不足", "", "", "", "", "", "", "", "", "", "14.0000", "改善", QString::number(u, 'f', 4),
                           "", ""}));
}

// The window's default start (2002) lies years before a plant's first record: those empty years are
// no failure-free time, so U is the same as with the first record's date as the start.
TEST(ReliabilityRun, EarlyStartGivesTheSameTrend)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("密封老化");
    database.addFaultType(type);
    database.addFaultType(QStringLiteral("其他"));
    // M-1 first logged (another type) on 2019-03-01; M-2 first logged by this type on 2019-06-10.
    database.addRecord(QDate(2019, 3, 1), QStringLiteral("M-1"), QStringLiteral("其他"), 1);
    for (const QDate &date : {QDate(2019, 5, 1), QDate(2019, 9, 20), QDate(2020, 2, 2), QDate(2020, 2, 3)})
        database.addRecord(date, QStringLiteral("M-1"), type, 1);
    for (const QDate &date : {QDate(2019, 6, 10), QDate(2019, 12, 1), QDate(2020, 4, 15)})
        database.addRecord(date, QStringLiteral("m-2"), type, 1);
    ReliabilityRequest request;
    request.cycle.endDate = QStringLiteral("2020-06-30");
    request.cycle.equipmentNumbers = {QStringLiteral("M-1"), QStringLiteral("M-2")};
    request.cycle.faultTypes = {type};
    const auto trendFrom = [&](const QString &start) {
        request.cycle.startDate = start;
        const ReliabilityResult result = runReliabilityAnalysis(request, database.database());
        EXPECT_TRUE(result.completed()) << result.message.toStdString();
        return result.rows.isEmpty() ? std::nullopt : result.rows[0].figures.laplaceU;
    };
    const std::optional<double> early = trendFrom(QStringLiteral("2002-08-27"));
    const std::optional<double> first = trendFrom(QStringLiteral("2019-03-01"));
    ASSERT_TRUE(early && first);
    EXPECT_DOUBLE_EQ(*early, *first);
    // By hand: M-1 from 2019-03-01 to 2020-06-30 (488 days), failures on days 61, 203, 338 (2020-02-03
    // is a repeat); M-2 from 2019-06-10 (387 days), failures on days 0, 174, 310.
    const double deviation = (61.5 + 203.5 + 338.5 - 3 * 244.0) + (0.5 + 174.5 + 310.5 - 3 * 193.5);
    EXPECT_NEAR(*early, deviation / std::sqrt((3 * 488.0 * 488 + 3 * 387.0 * 387) / 12), 1e-12);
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
              QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天,平均间隔天,MTTR小时,可用度,β,β下限,β上限,η天,η下限,η上限,"
                             "p值,失效模式,最佳分布,ΔAIC,B10天,B10下限,B10上限,建议周期天,周期下限,周期上限,节省百分比,"
                             "当前周期天,趋势,U,β_回归,η_回归\r\n"));
}

// Sorting by a column keeps the run's order among equal keys in both directions.
TEST(ReliabilityRun, SortsByGridColumn)
{
    test::TestDatabase database;
    test::addCycleFixture(database);
    QList<ReliabilityRow> rows = runReliabilityAnalysis(fixtureRequest(), database.database()).rows;
    ASSERT_EQ(rows.size(), 3);
    sortReliabilityRows(rows, 6, analysis::SortDirection::Ascending); // MTTR: 1, 2, 4.2
    EXPECT_EQ(rows[0].faultType, QStringLiteral("液压泄漏"));
    EXPECT_EQ(rows[2].faultType, QStringLiteral("轴承磨损"));
    sortReliabilityRows(rows, 6, analysis::SortDirection::Descending);
    EXPECT_EQ(rows[0].faultType, QStringLiteral("轴承磨损"));
    sortReliabilityRows(rows, 17, analysis::SortDirection::Descending); // equal T: run order
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[2].number, 3);
}
