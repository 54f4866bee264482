// The verdicts against a known truth: seeded renewal logs written as a real log is (repeats 0 to d − 1
// days after a failure, the next life from the last of them), for β ∈ {0.7, 1, 2.5} and d ∈ {1, 3, 7}.
#include "RenewalSimulation.h"

#include "db/TextHelpers.h"
#include "reliability/ReliabilityRun.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

#include <tuple>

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

// Pooling by model against a known truth, through the data file and the run: every fault type has
// machines of a wear-out model (β 2.5, η 60 days) and of a random one (β 1, η 400 days, so over the
// period some of them never fail of a type). Grouped by model, each model gets its own verdict,
// and the random model's machines without a failure of a type enter as suspensions over their
// observation (from their first record of any type), which keeps its η unbiased.
TEST(ReliabilitySimulation, PooledByModelEachModelGetsItsOwnVerdict)
{
    constexpr int kTypes = 40;
    const QString wearModel = QStringLiteral("磨损型");
    const QString randomModel = QStringLiteral("随机型");
    test::SimulationSetting wear;
    wear.beta = 2.5;
    wear.eta = 60;
    wear.equipment = 8;
    test::SimulationSetting random = wear;
    random.beta = 1;
    random.eta = 400;
    random.equipment = 20;

    test::TestDatabase database;
    const QSqlDatabase connection = database.database();
    test::WeibullSampler sampler(723);
    QStringList types;
    QStringList equipment;
    int machinesWithoutFailure = 0;
    ASSERT_TRUE(const_cast<QSqlDatabase &>(connection).transaction());
    QSqlQuery addMachine(connection);
    ASSERT_TRUE(addMachine.prepare(QStringLiteral("INSERT INTO 设备信息表 (设备编号, 设备名称, 型号) VALUES (?, ?, ?)")));
    QSqlQuery addType(connection);
    ASSERT_TRUE(addType.prepare(QStringLiteral("INSERT INTO 故障字段表 (故障字段) VALUES (?)")));
    QSqlQuery addRecord(connection);
    ASSERT_TRUE(addRecord.prepare(QStringLiteral(
        "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) VALUES (?, '白班', ?, ?, ?, 1)")));
    // The same machines for every fault type: each machine and type its own renewal process.
    struct Machine {
        QString number;
        const test::SimulationSetting *setting;
    };
    std::vector<Machine> machines;
    for (const auto &[setting, model, prefix] :
         {std::tuple{&wear, wearModel, QStringLiteral("W")}, std::tuple{&random, randomModel, QStringLiteral("R")}}) {
        for (int e = 0; e < setting->equipment; ++e) {
            const QString number = QStringLiteral("%1-%2").arg(prefix).arg(e, 2, 10, QChar(u'0'));
            machines.push_back({number, setting});
            equipment << number;
            addMachine.addBindValue(number);
            addMachine.addBindValue(number);
            addMachine.addBindValue(model);
            ASSERT_TRUE(addMachine.exec());
        }
    }
    for (int t = 0; t < kTypes; ++t) {
        const QString type = QStringLiteral("故障%1").arg(t, 2, 10, QChar(u'0'));
        types << type;
        addType.addBindValue(type);
        ASSERT_TRUE(addType.exec());
        for (const Machine &machine : machines) {
            const std::vector<reliability::FaultRecord> records = test::simulateMachine(sampler, *machine.setting);
            machinesWithoutFailure += records.empty() ? 1 : 0;
            for (const reliability::FaultRecord &record : records) {
                addRecord.addBindValue(dateText(record.date));
                addRecord.addBindValue(machine.number);
                addRecord.addBindValue(type);
                addRecord.addBindValue(record.hours);
                ASSERT_TRUE(addRecord.exec()) << addRecord.lastError().text().toStdString();
            }
        }
    }
    ASSERT_TRUE(const_cast<QSqlDatabase &>(connection).commit());
    EXPECT_GT(machinesWithoutFailure, kTypes); // the random model leaves machines without a failure

    reliability::ReliabilityRequest request;
    request.cycle.startDate = dateText(test::kSimulationStart);
    request.cycle.endDate = dateText(test::kSimulationStart.addDays(wear.days - 1));
    request.cycle.equipmentNumbers = equipment;
    request.cycle.faultTypes = types;
    request.cycle.faultTypeList = types;
    request.byModel = true;
    const reliability::ReliabilityResult result = reliability::runReliabilityAnalysis(request, connection);
    ASSERT_TRUE(result.completed()) << result.message.toStdString();
    ASSERT_EQ(result.rows.size(), 2 * kTypes);

    test::SimulationTally wearTally;
    test::SimulationTally randomTally;
    double logEtaError = 0;
    for (const reliability::ReliabilityRow &row : result.rows) {
        ASSERT_TRUE(row.model);
        const bool isWear = *row.model == wearModel;
        const test::SimulationSetting &truth = isWear ? wear : random;
        test::SimulationTally &tally = isWear ? wearTally : randomTally;
        const reliability::ReliabilityFigures &f = row.figures;
        ++tally.types;
        tally.patternRight += test::rightPattern(f.pattern, truth.beta) ? 1 : 0;
        tally.wearOut += reliability::isWearOut(f.pattern) ? 1 : 0;
        if (f.fit && f.betaBounds) {
            ++tally.fitted;
            tally.covered += f.betaBounds->contains(truth.beta) ? 1 : 0;
            if (!isWear)
                logEtaError += std::log(f.fit->eta / truth.eta);
        }
    }
    EXPECT_EQ(wearTally.types, kTypes);
    EXPECT_EQ(randomTally.types, kTypes);
    EXPECT_GE(wearTally.share(wearTally.patternRight), 0.90);
    EXPECT_GE(randomTally.share(randomTally.patternRight), 0.80);
    EXPECT_LE(randomTally.share(randomTally.wearOut), 0.12);
    EXPECT_GE(randomTally.coverage(), 0.80);
    EXPECT_GE(wearTally.coverage(), 0.80);
    ASSERT_GT(randomTally.fitted, kTypes * 3 / 4);
    EXPECT_NEAR(logEtaError / randomTally.fitted, 0.0, 0.1);
}
