// Why a pair is due: the recommended cycle, the risk over the horizon, the mean interval when the
// type cannot be fitted, and no time-based item for a type that does not wear out.
#include "support/TestDatabase.h"

#include "inspection/DueComputation.h"
#include "inspection/DueInspections.h"
#include "inspection/TypeLifeModel.h"
#include "reliability/FailureSeries.h"
#include "reliability/WeibullFit.h"
#include "reliability/ReliabilityRun.h"
#include "db/TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorin;
using inspection::DueBasis;
using inspection::DueStatus;

namespace {

const QDate kToday(2024, 6, 15);

// One pair whose last failure's last record (its renewal) lies `age` days before today, after
// failures 30 days apart.
inspection::PairHistory pairAged(int age, int failures = 3, QDate soundInspection = {})
{
    std::vector<QDate> records;
    for (int k = failures - 1; k >= 0; --k)
        records.push_back(kToday.addDays(-age - 30 * k));
    return {QStringLiteral("A1"), QStringLiteral("轴承磨损"),
            inspection::PairLives::of(reliability::buildFailureSeries(records, 3, kToday)), soundInspection};
}

inspection::TypeLifeModel model(double beta, double eta, std::optional<double> cycle)
{
    inspection::TypeLifeModel m;
    m.fit = reliability::WeibullFit{beta, eta};
    m.wearOut = beta > 1.1;
    m.recommendedCycleDays = cycle;
    return m;
}

struct BasisCase {
    const char *name;
    inspection::TypeLifeModel model;
    int age;
    int failures;
    DueBasis basis;
    const char *basisText;
    std::optional<int> intervalTenths; // 间隔天 × 10; none for a risk item
    std::optional<int> nextOffset;     // 预计下次故障 from today
    int inspectOffset;
    DueStatus status;
};

// Today T, lead 3, horizon 14. Hand-worked:
// - t* 50.7 days, renewal T-45: due T-45+50 = T+5, inspect T+2.
// - β 3, η 100 (mean life 100·Γ(4/3) = 89.30 days; the average chance over 14 days is 14/89.30 =
//   15.7%, the bar 1.5 times that, 23.5%): at age 80, 1 − exp(−(94³ − 80³)/100³) = 1 − e^−0.3186 =
//   27.3%: listed today; at age 40, 1 − exp(−(54³ − 40³)/100³) = 8.9%: not listed.
// - no fit, failures 30 days apart, renewal T-28: mean 30, next T+2, inspect T-1.
// - a fit without wear-out (β 1): no time-based item, a 未见耗损 row on the mean interval instead.
const BasisCase kCases[] = {
    {"the recommended cycle", model(2.5, 80, 50.7), 45, 3, DueBasis::ReplacementDue, "预防更换到期", 507, 5, 2,
     DueStatus::Upcoming},
    {"the cycle not yet due, the risk high", model(3, 100, 150), 80, 3, DueBasis::Risk, "风险 27%", std::nullopt,
     std::nullopt, 0, DueStatus::Today},
    {"the risk of a wearing-out type at a high age", model(3, 100, std::nullopt), 80, 1, DueBasis::Risk, "风险 27%",
     std::nullopt, std::nullopt, 0, DueStatus::Today},
    {"a young part of a wearing-out type", model(3, 100, std::nullopt), 40, 3, DueBasis::Risk, nullptr, std::nullopt,
     std::nullopt, 0, DueStatus::NotListed},
    {"no fit: the pair's mean interval", inspection::TypeLifeModel{}, 28, 3, DueBasis::MeanInterval, "平均间隔（数据不足）",
     300, 2, -1, DueStatus::Overdue},
    {"no wear-out: the mean interval, for monitoring", model(1.0, 30, std::nullopt), 28, 3, DueBasis::NotWearingOut,
     "未见耗损（宜状态监测）", 300, 2, -1, DueStatus::Overdue},
};

} // namespace

TEST(DueBasis, HandWorkedRows)
{
    const inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    for (const BasisCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const inspection::PairHistory pair = pairAged(c.age, c.failures);
        const std::optional<inspection::DueRow> row = inspection::dueRowFor(pair, c.model, parameters);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->lastRenewal, kToday.addDays(-c.age));
        EXPECT_EQ(row->status, c.status);
        if (c.status == DueStatus::NotListed)
            continue;
        EXPECT_EQ(row->basis, c.basis);
        EXPECT_EQ(inspection::dueBasisText(*row), QString::fromUtf8(c.basisText));
        EXPECT_EQ(row->intervalDays.has_value(), c.intervalTenths.has_value());
        if (c.intervalTenths) {
            EXPECT_EQ(qRound(*row->intervalDays * 10), *c.intervalTenths);
        }
        EXPECT_EQ(row->expectedNext, c.nextOffset ? kToday.addDays(*c.nextOffset) : QDate());
        EXPECT_EQ(row->inspectBy, kToday.addDays(c.inspectOffset));
    }
    // Fewer failures than asked and no fit: nothing to say.
    EXPECT_FALSE(inspection::dueRowFor(pairAged(28, 2), inspection::TypeLifeModel{}, parameters));
}

TEST(DueBasis, ASoundInspectionHidesARiskItemForOneLeadTime)
{
    const inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    const auto risky = model(3, 100, std::nullopt);
    const auto row = inspection::dueRowFor(pairAged(80, 3, kToday.addDays(-1)), risky, parameters);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->basis, DueBasis::Risk);
    EXPECT_EQ(row->inspectBy, kToday.addDays(2));
    EXPECT_EQ(row->status, DueStatus::Upcoming);
    // Inspected before the part was renewed: that says nothing now.
    EXPECT_EQ(inspection::dueRowFor(pairAged(80, 3, kToday.addDays(-81)), risky, parameters)->status, DueStatus::Today);
}

TEST(DueBasis, TheChanceOverTheHorizonAndTheTypesModel)
{
    // p = 1 − R(a + h)/R(a); for β = 1 it is the same at every age.
    EXPECT_NEAR(inspection::conditionalFailureChance({3, 100}, 80, 14), 1 - std::exp(-0.318584), 1e-12);
    EXPECT_NEAR(inspection::conditionalFailureChance({1, 50}, 0, 10), inspection::conditionalFailureChance({1, 50}, 300, 10), 1e-12);
    const inspection::TypeLifeModel known{reliability::WeibullFit{3, 100}, true, std::nullopt};
    EXPECT_NEAR(known.meanLifeDays(), 100 * std::tgamma(4.0 / 3), 1e-9);

    // Regular lives around 20 days wear out and get a cycle shorter than their mean; scattered ones do not.
    const std::vector<double> regular{19, 21, 20, 22, 18, 20, 21, 19, 20, 23, 19, 21};
    const inspection::TypeLifeModel wearing = inspection::typeLifeModel(regular, {12, 5, 17});
    ASSERT_TRUE(wearing.fit);
    EXPECT_TRUE(wearing.wearOut);
    ASSERT_TRUE(wearing.recommendedCycleDays);
    EXPECT_LT(*wearing.recommendedCycleDays, 20);
    const inspection::TypeLifeModel random =
        inspection::typeLifeModel({3, 120, 5, 200, 4, 150, 6, 90, 8, 300}, {12, 40});
    ASSERT_TRUE(random.fit);
    EXPECT_FALSE(random.wearOut);
    EXPECT_FALSE(random.recommendedCycleDays);
    EXPECT_FALSE(inspection::typeLifeModel({18, 20, 21, 19}, {3}).fit);
}

TEST(DueBasis, OnADatabaseARandomTypeIsCountedForMonitoringAndShownWhenAsked)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("随机故障");
    // Widely scattered gaps on two machines: a fit without wear-out.
    const auto addPair = [&](const QString &equipment, const QList<int> &gaps, int lastAge) {
        QList<QDate> dates{kToday.addDays(-lastAge)};
        for (auto gap = gaps.crbegin(); gap != gaps.crend(); ++gap)
            dates.prepend(dates.first().addDays(-*gap));
        for (const QDate &date : dates)
            database.addRecord(date, equipment, type, 1);
    };
    addPair(QStringLiteral("A"), {3, 120, 5, 200, 4}, 70);
    addPair(QStringLiteral("B"), {150, 6, 90, 8, 300}, 1);
    inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    parameters.lookBackYears = 5;
    const inspection::DueResult hidden = inspection::findDueInspections(database.database(), parameters);
    ASSERT_TRUE(hidden.ok) << hidden.message.toStdString();
    EXPECT_TRUE(hidden.rows.isEmpty());
    // A: mean (3 + 120 + 5 + 200 + 4)/5 = 66.4 from T-70: next T-4, inspect T-7, overdue.
    EXPECT_EQ(hidden.monitoringPairs, 1);
    parameters.showMonitoring = true;
    const inspection::DueResult shown = inspection::findDueInspections(database.database(), parameters);
    ASSERT_EQ(shown.rows.size(), 1);
    EXPECT_EQ(shown.rows.first().equipmentNo, QStringLiteral("A"));
    EXPECT_EQ(shown.rows.first().basis, DueBasis::NotWearingOut);
    EXPECT_EQ(shown.rows.first().inspectBy, kToday.addDays(-7));
}

namespace {

void addMachine(test::TestDatabase &database, const QString &number, const QString &model, const QDate &inService = {})
{
    QSqlQuery query(database.database());
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO 设备信息表 (设备编号, 设备名称, 型号, 投用日期) VALUES (?, ?, ?, ?)")));
    query.addBindValue(number);
    query.addBindValue(number);
    query.addBindValue(model);
    query.addBindValue(inService.isValid() ? QVariant(dateText(inService)) : QVariant());
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

} // namespace

// 按型号分组: the due list fits each fault type within each model, on the same lives the reliability
// analysis builds when grouped (every machine of the model observed from the latest of the window's
// start, its 投用日期 and its first record; a machine without a failure of the type as a suspension).
// Model XJ-200 wears out regularly (gaps of 18–22 days), model YZ fails at random; pooled, the
// scattered YZ lives blur the regular ones.
TEST(DueBasis, GroupedByModelEachModelHasItsOwnFitAsInTheAnalysis)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("密封老化");
    const QString other = QStringLiteral("其他");
    database.addFaultType(type);
    database.addFaultType(other);
    const QDate first(2023, 7, 1);
    const int regular[] = {20, 18, 22, 19, 21, 20, 22, 18, 20, 21, 19};
    for (int m = 1; m <= 4; ++m) {
        const QString number = QStringLiteral("A%1").arg(m);
        addMachine(database, number, QStringLiteral("XJ-200"));
        QDate date = first.addDays(3 * m);
        for (int i = 0; date < kToday; ++i) {
            database.addRecord(date, number, type, 1);
            date = date.addDays(regular[(i + m) % 11]);
        }
    }
    addMachine(database, QStringLiteral("A5"), QStringLiteral("xj-200"));
    database.addRecord(QDate(2024, 6, 1), QStringLiteral("A5"), other, 1); // observed from here, never failed of the type
    addMachine(database, QStringLiteral("A6"), QStringLiteral("XJ-200"), QDate(2024, 6, 5)); // no record at all
    const int scattered[] = {5, 90, 12, 150, 30, 7, 200, 45, 9, 120, 60, 4};
    for (int m = 1; m <= 3; ++m) {
        const QString number = QStringLiteral("B%1").arg(m);
        addMachine(database, number, QStringLiteral("YZ"));
        QDate date = first.addDays(m);
        for (int i = 0; date < kToday; ++i) {
            database.addRecord(date, number, type, 1);
            date = date.addDays(scattered[(i + 5 * m) % 12]);
        }
    }

    inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    parameters.horizonDays = 3650; // every item with a date is listed
    parameters.showMonitoring = true;
    parameters.byModel = true;
    const inspection::DueResult grouped = inspection::findDueInspections(database.database(), parameters);
    ASSERT_TRUE(grouped.ok) << grouped.message.toStdString();

    // The analysis grouped by model over the same window.
    reliability::ReliabilityRequest request;
    request.cycle.startDate = dateText(parameters.lookBackStart());
    request.cycle.endDate = dateText(kToday);
    request.cycle.equipmentNumbers = {"A1", "A2", "A3", "A4", "A5", "A6", "B1", "B2", "B3"};
    request.cycle.faultTypes = {type};
    request.cycle.faultTypeList = {type, other};
    request.byModel = true;
    const reliability::ReliabilityResult analysis = reliability::runReliabilityAnalysis(request, database.database());
    ASSERT_TRUE(analysis.completed()) << analysis.message.toStdString();
    ASSERT_EQ(analysis.rows.size(), 2);
    ASSERT_EQ(*analysis.rows[0].model, QStringLiteral("XJ-200"));
    const std::optional<double> cycle = analysis.rows[0].figures.recommendedDays();
    ASSERT_TRUE(cycle);
    EXPECT_LT(*cycle, 20);
    EXPECT_FALSE(analysis.rows[1].figures.recommendedDays()); // YZ: random, no cycle

    int wearRows = 0;
    for (const inspection::DueRow &row : grouped.rows) {
        SCOPED_TRACE(row.equipmentNo.toStdString());
        ASSERT_EQ(row.faultType, type);
        if (row.equipmentNo.startsWith(u'A')) {
            ++wearRows;
            EXPECT_EQ(row.basis, DueBasis::ReplacementDue);
            ASSERT_TRUE(row.intervalDays);
            EXPECT_NEAR(*row.intervalDays, *cycle, 1e-9);
        } else {
            EXPECT_EQ(row.basis, DueBasis::NotWearingOut);
        }
    }
    EXPECT_EQ(wearRows, 4);

    // Pooled, the type's cycle is not the model's.
    parameters.byModel = false;
    const inspection::DueResult pooled = inspection::findDueInspections(database.database(), parameters);
    ASSERT_TRUE(pooled.ok);
    for (const inspection::DueRow &row : pooled.rows) {
        if (row.basis == DueBasis::ReplacementDue) {
            ASSERT_TRUE(row.intervalDays);
            EXPECT_GT(std::abs(*row.intervalDays - *cycle), 0.5) << row.equipmentNo.toStdString();
        }
    }
}
