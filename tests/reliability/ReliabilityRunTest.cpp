#include "reliability/ReliabilityRun.h"
#include "reliability/ReliabilityTable.h"

#include "CycleFixture.h"
#include "db/TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(motor.completeDays.expanded(), std::vector<double>{30});
    EXPECT_EQ(motor.suspensionDays.expanded(), std::vector<double>{304});
    EXPECT_DOUBLE_EQ(*motor.figures.mtbfDays, 334);
    EXPECT_DOUBLE_EQ(*motor.figures.mttrHours, 2);

    const ReliabilityRow &leak = result.rows[1];
    EXPECT_EQ(leak.faultType, QStringLiteral("液压泄漏"));
    EXPECT_EQ(leak.figures.failures, 1);
    EXPECT_EQ(leak.suspensionDays.expanded(), std::vector<double>{274});

    const ReliabilityRow &bearing = result.rows[2];
    EXPECT_EQ(bearing.number, 3);
    EXPECT_EQ(bearing.faultType, QStringLiteral("轴承磨损"));
    EXPECT_EQ(bearing.figures.failures, 5);
    EXPECT_EQ(bearing.completeDays.expanded(), (std::vector<double>{8, 10, 10}));
    EXPECT_EQ(bearing.suspensionDays.expanded(), (std::vector<double>{346, 351}));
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
    const QByteArray csv = reliabilityCsv({}, false, CsvForm::Stream);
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

namespace {

void insert(const QSqlDatabase &database, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(database);
    ASSERT_TRUE(query.prepare(statement)) << query.lastError().text().toStdString();
    for (const QVariant &value : values)
        query.addBindValue(value);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

void addMachine(test::TestDatabase &database, const QString &number, const QString &model, const QDate &inService = {})
{
    insert(database.database(), QStringLiteral("INSERT INTO 设备信息表 (设备编号, 设备名称, 型号, 投用日期) VALUES (?, ?, ?, ?)"),
           {number, number, model.isEmpty() ? QVariant() : QVariant(model),
            inService.isValid() ? QVariant(dateText(inService)) : QVariant()});
}

void addWork(test::TestDatabase &database, const QDate &date, const QString &equipment, const QString &type,
             const QString &action)
{
    insert(database.database(), QStringLiteral("INSERT INTO 维修作业表 (日期, 设备编号, 故障名称, 作业) VALUES (?, ?, ?, ?)"),
           {dateText(date), equipment, type, action});
}

ReliabilityRequest requestFor(const QStringList &equipment, const QString &type, const QDate &start, const QDate &end)
{
    ReliabilityRequest request;
    request.cycle.startDate = dateText(start);
    request.cycle.endDate = dateText(end);
    request.cycle.equipmentNumbers = equipment;
    request.cycle.faultTypes = {type};
    request.cycle.faultTypeList = {type};
    return request;
}

} // namespace

// Work records renew the part in the analysis as in the due list. P-1 fails on Jan 1 and Feb 1; a
// 预防更换 on Mar 1 and a 修复 on May 1 each end the running life as a suspension; a 点检 renews
// nothing; work before the period, on another type or on a machine not chosen is not read.
// Lives: Jan 1 → Feb 1 = 31; suspensions Feb 1 → Mar 1 = 29, Mar 1 → May 1 = 61, May 1 → Jun 30 = 60.
TEST(ReliabilityRun, WorkRecordsRenewTheLife)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("密封老化");
    database.addFaultType(type);
    database.addRecord(QDate(2024, 1, 1), QStringLiteral("P-1"), type, 1);
    database.addRecord(QDate(2024, 2, 1), QStringLiteral("P-1"), type, 1);
    addWork(database, QDate(2023, 12, 1), QStringLiteral("P-1"), type, QStringLiteral("预防更换"));
    addWork(database, QDate(2024, 3, 1), QStringLiteral("p-1"), type, QStringLiteral("预防更换"));
    addWork(database, QDate(2024, 3, 15), QStringLiteral("P-1"), type, QStringLiteral("点检"));
    addWork(database, QDate(2024, 4, 1), QStringLiteral("P-1"), QStringLiteral("其他"), QStringLiteral("预防更换"));
    addWork(database, QDate(2024, 4, 2), QStringLiteral("P-9"), type, QStringLiteral("预防更换"));
    addWork(database, QDate(2024, 5, 1), QStringLiteral("P-1"), type, QStringLiteral("修复"));
    addWork(database, QDate(2024, 7, 1), QStringLiteral("P-1"), type, QStringLiteral("修复"));

    const ReliabilityResult result = runReliabilityAnalysis(
        requestFor({QStringLiteral("P-1")}, type, QDate(2024, 1, 1), QDate(2024, 6, 30)), database.database());
    ASSERT_TRUE(result.completed()) << result.message.toStdString();
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0].figures.failures, 2);
    EXPECT_EQ(result.rows[0].completeDays.expanded(), std::vector<double>{31});
    EXPECT_EQ(result.rows[0].suspensionDays.expanded(), (std::vector<double>{29, 60, 61}));
    EXPECT_FALSE(result.rows[0].model);
}

// 按型号分组 over 2024 (interval 3), worked by hand; within a model each machine's first life runs
// from the start of its observation (the latest of Jan 1, its 投用日期 and its first record):
// - XJ-200: X-1 fails Feb 10 (its first record), Apr 10 (life 60, suspended 265); X-2 never fails of the type, is in
//   service from Mar 1 (its first record, of another type, is Feb 1) and renewed on Jun 1:
//   suspensions 92 and 213; X-3 ("xj-200", the same model) has no record at all: 365 from Jan 1.
// - YZ: Y-1 in service from May 1 (a record of another type on Mar 1 belongs to the machine it
//   replaced) fails Jun 1 and Sep 1: lives 31 (from May 1) and 92, suspended 121; its trend is observed from May 1 for
//   245 days, failures at 31.5 and 123.5.
// - 未填型号: N-1 fails Jul 7 and Aug 8 (32, suspended 145); N-2 has no model and no failure: it does
//   not take part, nothing says it is like N-1.
TEST(ReliabilityRun, GroupedByModelWithMachinesThatDidNotFail)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("密封老化");
    const QString other = QStringLiteral("其他");
    database.addFaultType(type);
    database.addFaultType(other);
    addMachine(database, QStringLiteral("X-1"), QStringLiteral("XJ-200"));
    addMachine(database, QStringLiteral("X-2"), QStringLiteral("XJ-200"), QDate(2024, 3, 1));
    addMachine(database, QStringLiteral("X-3"), QStringLiteral("xj-200"));
    addMachine(database, QStringLiteral("Y-1"), QStringLiteral("YZ"), QDate(2024, 5, 1));
    addMachine(database, QStringLiteral("N-1"), QString());
    addMachine(database, QStringLiteral("N-2"), QString());
    for (const QDate &date : {QDate(2024, 2, 10), QDate(2024, 4, 10)})
        database.addRecord(date, QStringLiteral("X-1"), type, 1);
    database.addRecord(QDate(2024, 2, 1), QStringLiteral("X-2"), other, 1);
    addWork(database, QDate(2024, 6, 1), QStringLiteral("X-2"), type, QStringLiteral("预防更换"));
    database.addRecord(QDate(2024, 3, 1), QStringLiteral("Y-1"), other, 1);
    for (const QDate &date : {QDate(2024, 6, 1), QDate(2024, 9, 1)})
        database.addRecord(date, QStringLiteral("Y-1"), type, 1);
    for (const QDate &date : {QDate(2024, 7, 7), QDate(2024, 8, 8)})
        database.addRecord(date, QStringLiteral("N-1"), type, 1);
    database.addRecord(QDate(2024, 5, 5), QStringLiteral("N-2"), other, 1);

    ReliabilityRequest request = requestFor({QStringLiteral("N-1"), QStringLiteral("N-2"), QStringLiteral("X-1"),
                                             QStringLiteral("X-2"), QStringLiteral("X-3"), QStringLiteral("Y-1")},
                                            type, QDate(2024, 1, 1), QDate(2024, 12, 31));
    const ReliabilityResult pooled = runReliabilityAnalysis(request, database.database());
    ASSERT_TRUE(pooled.completed()) << pooled.message.toStdString();
    ASSERT_EQ(pooled.rows.size(), 1);
    EXPECT_EQ(pooled.rows[0].completeDays.expanded(), (std::vector<double>{32, 60, 92}));
    EXPECT_EQ(pooled.rows[0].suspensionDays.expanded(), (std::vector<double>{121, 145, 265}));

    request.byModel = true;
    const ReliabilityResult grouped = runReliabilityAnalysis(request, database.database());
    ASSERT_TRUE(grouped.completed()) << grouped.message.toStdString();
    struct Expected {
        const char *model;
        std::vector<double> complete;
        std::vector<double> suspensions;
        qint64 failures;
    };
    const Expected expected[] = {
        {"XJ-200", {60}, {92, 213, 265, 365}, 2},
        {"YZ", {31, 92}, {121}, 2},
        {"未填型号", {32}, {145}, 2},
    };
    ASSERT_EQ(grouped.rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].model);
        const ReliabilityRow &row = grouped.rows[i];
        EXPECT_EQ(row.number, i + 1);
        ASSERT_TRUE(row.model);
        EXPECT_EQ(*row.model, QString::fromUtf8(expected[i].model));
        EXPECT_EQ(row.label(), type + QStringLiteral("（") + QString::fromUtf8(expected[i].model) + QStringLiteral("）"));
        EXPECT_EQ(row.completeDays.expanded(), expected[i].complete);
        EXPECT_EQ(row.suspensionDays.expanded(), expected[i].suspensions);
        EXPECT_EQ(row.figures.failures, expected[i].failures);
    }
    const double u = (31.5 + 123.5 - 2 * 122.5) / std::sqrt(2 * 245.0 * 245 / 12);
    ASSERT_TRUE(grouped.rows[1].figures.laplaceU);
    EXPECT_NEAR(*grouped.rows[1].figures.laplaceU, u, 1e-12);

    // The table names the model in a column of its own after the fault type.
    const QStringList headings = reliabilityCsvHeadings(true);
    EXPECT_EQ(headings.mid(0, 4), (QStringList{"序号", "故障类型", "型号", "失效次数"}));
    EXPECT_EQ(headings.size(), reliabilityCsvHeadings().size() + 1);
    const QStringList cells = reliabilityCsvCells(grouped.rows[0]);
    EXPECT_EQ(cells.mid(0, 4), (QStringList{"1", type, "XJ-200", "2"}));
    EXPECT_EQ(cells.size(), headings.size());
    const QList<CsvRow> csvRows = reliabilityCsvRows(grouped.rows);
    EXPECT_EQ(csvRows[0][2].value, QStringLiteral("XJ-200"));
    EXPECT_FALSE(csvRows[0][2].isNumber);
    EXPECT_TRUE(csvRows[0][3].isNumber);
}

namespace {
class ReliabilityRunOnBothEngines : public ::testing::TestWithParam<db::Engine> {};
} // namespace

// Read in one pass or one statement per fault type, every figure and every life is the same (work
// records renewing lives, machines grouped by model or not), and the rows come numbered in list order.
TEST_P(ReliabilityRunOnBothEngines, OnePassGivesWhatTheStatementsPerTypeGive)
{
    test::TestDatabase database(GetParam());
    const test::VariedPlant plant = test::addVariedPlant(database);
    addMachine(database, plant.equipment[1], QStringLiteral("XJ-200"), QDate(2023, 10, 1));
    addMachine(database, plant.equipment[2], QStringLiteral("xj-200"));
    addMachine(database, plant.equipment[4], QStringLiteral("MK-7"));
    for (int i = 0; i < 40; ++i) {
        addWork(database, QDate(2023, 9, 1).addDays(17 * i), plant.equipment[i % 6], plant.faultTypes[i % 4],
                QString::fromUtf8(i % 3 == 0 ? "修复" : i % 3 == 1 ? "预防更换" : "点检"));
    }
    for (const auto &[minInterval, byModel] : {std::pair{"1", false}, std::pair{"3", false}, std::pair{"3", true}}) {
        ReliabilityRequest request;
        request.byModel = byModel;
        request.cycle.startDate = QStringLiteral("2023-09-01");
        request.cycle.endDate = QStringLiteral("2025-06-30");
        request.cycle.equipmentNumbers = plant.equipment;
        request.cycle.faultTypes = plant.faultTypes.mid(0, 5) + QStringList{QStringLiteral("LEAK")};
        request.cycle.faultTypeList = request.cycle.faultTypes;
        std::reverse(request.cycle.faultTypeList.begin(), request.cycle.faultTypeList.end());
        request.cycle.minInterval = QString::fromUtf8(minInterval);
        const auto run = [&](db::FaultLogReading reading) {
            request.cycle.reading = reading;
            return runReliabilityAnalysis(request, database.database());
        };
        const ReliabilityResult perType = run(db::FaultLogReading::PerFaultType);
        const ReliabilityResult onePass = run(db::FaultLogReading::OnePass);
        ASSERT_TRUE(perType.completed()) << perType.message.toStdString();
        ASSERT_TRUE(onePass.completed()) << onePass.message.toStdString();
        // Every chosen type has a failure in the period; grouped, each has a row per model it failed on.
        if (byModel)
            ASSERT_GT(perType.rows.size(), 6) << minInterval;
        else
            ASSERT_EQ(perType.rows.size(), 6) << minInterval;
        ASSERT_EQ(onePass.rows.size(), perType.rows.size()) << minInterval;
        for (qsizetype i = 0; i < perType.rows.size(); ++i) {
            const ReliabilityRow &a = perType.rows[i];
            const ReliabilityRow &b = onePass.rows[i];
            EXPECT_EQ(a.number, i + 1);
            EXPECT_EQ(b.number, a.number);
            if (!byModel) {
                EXPECT_EQ(b.faultType, request.cycle.faultTypeList[i]);
            }
            EXPECT_EQ(b.faultType, a.faultType);
            EXPECT_EQ(b.model, a.model);
            EXPECT_EQ(reliabilityCsvCells(b), reliabilityCsvCells(a)) << a.faultType.toStdString();
            EXPECT_EQ(b.completeDays, a.completeDays);
            EXPECT_EQ(b.suspensionDays, a.suspensionDays);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ReliabilityRunOnBothEngines,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });
