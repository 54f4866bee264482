// The due list over the large plant (a million fault records) with 200,000 work records: the three
// reads (register, the look-back window's records, the work), the lives and the fits per fault type,
// and the rows. The goal is at most one second. The work records are added to the plant once, spread
// over its pairs and its last three years (a fifth replacements or repairs, the rest inspections).
#include "SamplePlant.h"
#include "db/RawStatement.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"
#include "inspection/DueInspections.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr qint64 kWorkRecords = 200000;

bool addWork(QString &error)
{
    const QSqlDatabase database = quorin::bench::samplePlant().store->database();
    quorin::db::RawStatement count(database, QStringLiteral("SELECT count(*) FROM 维修作业表"));
    if (count.step() == quorin::db::RawStatement::Step::Row && count.integer(0) >= kWorkRecords)
        return true;
    const auto &lists = quorin::bench::samplePlant().lists;
    quorin::db::Transaction transaction(database);
    if (!transaction.begin(error))
        return false;
    quorin::db::RawStatement insert(database, QStringLiteral("INSERT INTO 维修作业表 (日期, 设备编号, 故障名称, 作业, 结果) "
                                                             "VALUES (?, ?, ?, ?, ?)"));
    std::mt19937_64 random(11);
    const qint64 days = quorin::bench::kPlantTo.addYears(-3).daysTo(quorin::bench::kPlantTo);
    const QStringList actions = {QStringLiteral("点检"), QStringLiteral("点检"), QStringLiteral("点检"), QStringLiteral("点检"),
                                 QStringLiteral("预防更换")};
    for (qint64 i = 0; i < kWorkRecords; ++i) {
        const QString action = actions[int(random() % actions.size())];
        insert.reset();
        insert.bind(1, quorin::dateText(quorin::bench::kPlantTo.addDays(-qint64(random() % quint64(days)))));
        insert.bind(2, lists.equipmentNumbers[int(random() % lists.equipmentNumbers.size())]);
        insert.bind(3, lists.faultTypes[int(random() % lists.faultTypes.size())]);
        insert.bind(4, action);
        insert.bind(5, action == QLatin1String("点检") ? QStringLiteral("正常") : QStringLiteral("已处理"));
        if (insert.step() != quorin::db::RawStatement::Step::Done) {
            error = insert.errorMessage();
            return false;
        }
    }
    return transaction.commit(error);
}

void BM_DueListWholePlant(benchmark::State &state)
{
    auto &plant = quorin::bench::samplePlant();
    QString error;
    if (!plant.store || !addWork(error)) {
        state.SkipWithError((plant.store ? error : plant.error).toStdString().c_str());
        return;
    }
    const quorin::inspection::DueParameters parameters = quorin::inspection::defaultDueParameters(quorin::bench::kPlantTo);
    for (auto _ : state) {
        const auto result = quorin::inspection::findDueInspections(plant.store->database(), parameters);
        if (!result.ok) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        state.counters["rows"] = double(result.rows.size());
        state.counters["pairs"] = double(result.pairs);
    }
}

BENCHMARK(BM_DueListWholePlant)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quorin::bench::releaseSamplePlant();
    return 0;
}
