// The reliability analysis of every fault type over every equipment for ten years of a large plant,
// against the cycle analysis of the same selection: both read the same records with the same
// statement; the reliability analysis adds the failure series, two Weibull fits, the cost minimum
// and the trend per type. The goal is at most twice the cycle analysis.
#include "analysis/AnalysisLists.h"
#include "analysis/CycleAnalysisRun.h"
#include "db/DataStore.h"
#include "db/TextHelpers.h"
#include "reliability/ReliabilityRun.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDate kFrom(2015, 1, 1);
const QDate kTo(2024, 12, 31);

struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<quorin::db::DataStore> store;
    quorin::analysis::AnalysisLists lists;
    QString error;
};

std::unique_ptr<Plant> &plantHolder()
{
    static std::unique_ptr<Plant> holder;
    return holder;
}

// Built once per process, as `quorin-cli sample --equipment 500 --types 200 --records 1000000
// --from 2015-01-01 --to 2024-12-31 --seed 7` builds it. QUORIN_BENCH_DATA names such a file made
// before, to skip that step.
Plant &plant()
{
    std::unique_ptr<Plant> &holder = plantHolder();
    if (!holder) {
        holder = std::make_unique<Plant>();
        Plant *p = holder.get();
        const QString given = qEnvironmentVariable("QUORIN_BENCH_DATA");
        if (!given.isEmpty()) {
            p->store = quorin::db::DataStore::open(given, quorin::db::DataStore::OpenMode::ExistingOnly, p->error);
        } else {
            p->store = quorin::db::DataStore::open(p->dir.filePath(QStringLiteral("bench.mdb")),
                                                   quorin::db::DataStore::OpenMode::CreateIfMissing, p->error);
            quorin::db::SampleDataOptions options;
            options.equipmentCount = 500;
            options.faultTypeCount = 200;
            options.recordCount = 1000000;
            options.from = kFrom;
            options.to = kTo;
            options.seed = 7;
            quorin::db::SampleDataSummary summary;
            if (p->store && !quorin::db::fillSampleData(p->store->database(), options, summary, p->error))
                p->store.reset();
        }
        if (p->store && !quorin::analysis::loadAnalysisLists(p->store->database(), p->lists, p->error))
            p->store.reset();
    }
    return *holder;
}

quorin::analysis::CycleAnalysisRequest everything()
{
    quorin::analysis::CycleAnalysisRequest request;
    request.startDate = quorin::dateText(kFrom);
    request.endDate = quorin::dateText(kTo);
    request.equipmentNumbers = plant().lists.equipmentNumbers;
    request.faultTypes = plant().lists.faultTypes;
    request.faultTypeList = plant().lists.faultTypes;
    return request;
}

void BM_CycleAnalysisAllTypes(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    const quorin::analysis::CycleAnalysisRequest request = everything();
    for (auto _ : state) {
        const auto result = quorin::analysis::RunCycleAnalysis(request, plant().store->database());
        if (!result.completed()) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        state.counters["rows"] = double(result.rows.size());
    }
}

void BM_ReliabilityAnalysisAllTypes(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    quorin::reliability::ReliabilityRequest request;
    request.cycle = everything();
    for (auto _ : state) {
        const auto result = quorin::reliability::runReliabilityAnalysis(request, plant().store->database());
        if (!result.completed()) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        qint64 fitted = 0;
        for (const auto &row : result.rows)
            fitted += row.figures.shownFit() ? 1 : 0;
        state.counters["rows"] = double(result.rows.size());
        state.counters["fitted"] = double(fitted);
    }
}

BENCHMARK(BM_CycleAnalysisAllTypes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReliabilityAnalysisAllTypes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plantHolder().reset();
    return 0;
}
