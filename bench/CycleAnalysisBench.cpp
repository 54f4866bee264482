// The cycle analysis of every fault type over every equipment for ten years of a large plant,
// against merely reading the same records once through the same driver.
#include "analysis/AnalysisLists.h"
#include "analysis/CycleAnalysisRun.h"
#include "SamplePlant.h"
#include "db/DataStore.h"
#include "db/RawStatement.h"
#include "sample/SampleData.h"
#include "db/TextHelpers.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QDate kFrom = quorin::bench::kPlantFrom;
const QDate kTo = quorin::bench::kPlantTo;

quorin::bench::SamplePlant &plant()
{
    return quorin::bench::samplePlant();
}

// (a) The same records (equipment, date, hours of every record in the period), read once.
void BM_ReadRecordsOnce(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QSqlQuery query(plant().store->database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?"));
        query.addBindValue(quorin::dateText(kFrom));
        query.addBindValue(quorin::dateText(kTo));
        if (!query.exec()) {
            state.SkipWithError(query.lastError().text().toStdString().c_str());
            return;
        }
        qint64 rows = 0;
        double hours = 0;
        qsizetype characters = 0;
        while (query.next()) {
            characters += query.value(0).toString().size() + query.value(1).toString().size();
            hours += query.value(2).toDouble();
            ++rows;
        }
        benchmark::DoNotOptimize(hours);
        benchmark::DoNotOptimize(characters);
        state.counters["records"] = double(rows);
    }
}

// (a') The same read straight from SQLite, the way the analysis reads: the fairer baseline.
void BM_ReadRecordsOnceRaw(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        quorin::db::RawStatement query(plant().store->database(),
                                       QStringLiteral("SELECT 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?"));
        query.bind(1, quorin::dateText(kFrom));
        query.bind(2, quorin::dateText(kTo));
        qint64 rows = 0;
        double hours = 0;
        qsizetype bytes = 0;
        while (query.step() == quorin::db::RawStatement::Step::Row) {
            bytes += query.textBytes(0).size() + query.textBytes(1).size();
            hours += query.real(2);
            ++rows;
        }
        benchmark::DoNotOptimize(hours);
        benchmark::DoNotOptimize(bytes);
        state.counters["records"] = double(rows);
    }
}

// (b) The whole analysis: every fault type over every equipment for the whole period.
void BM_FullCycleAnalysis(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    const quorin::analysis::CycleAnalysisRequest request = quorin::bench::wholePlantRequest();
    for (auto _ : state) {
        const quorin::analysis::CycleAnalysisResult result =
            quorin::analysis::RunCycleAnalysis(request, plant().store->database());
        if (!result.completed()) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        state.counters["rows"] = double(result.rows.size());
    }
}

BENCHMARK(BM_ReadRecordsOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadRecordsOnceRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullCycleAnalysis)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void printQueryPlan()
{
    if (!plant().store)
        return;
    QSqlQuery plan(plant().store->database());
    plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + quorin::analysis::cycleRecordStatement());
    plan.addBindValue(plant().lists.faultTypes.value(0));
    plan.addBindValue(quorin::dateText(kFrom));
    plan.addBindValue(quorin::dateText(kTo));
    if (!plan.exec())
        return;
    while (plan.next())
        std::fprintf(stderr, "query plan: %s\n", plan.value(3).toString().toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    printQueryPlan();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quorin::bench::releaseSamplePlant(); // closes the file and removes the temporary folder while Qt is still up
    return 0;
}
