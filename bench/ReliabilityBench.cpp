// The reliability analysis of every fault type over every equipment for ten years of a large plant,
// against the cycle analysis of the same selection: both read the same records with the same
// statement; the reliability analysis adds the failure series, the fits (Weibull, regression,
// exponential, lognormal), the cost minimum and the trend per type. The goal is at most 1.3 times the
// cycle analysis in the process's CPU time.
#include "analysis/AnalysisLists.h"
#include "analysis/CycleAnalysisRun.h"
#include "SamplePlant.h"
#include "db/DataStore.h"
#include "db/TextHelpers.h"
#include "reliability/ReliabilityRun.h"
#include "sample/SampleData.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDate kFrom = quorin::bench::kPlantFrom;
const QDate kTo = quorin::bench::kPlantTo;

quorin::bench::SamplePlant &plant()
{
    return quorin::bench::samplePlant();
}

void BM_CycleAnalysisAllTypes(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    const quorin::analysis::CycleAnalysisRequest request = quorin::bench::wholePlantRequest();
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
    request.cycle = quorin::bench::wholePlantRequest();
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

// The process's CPU time: the reliability run fits on a second thread while it reads.
BENCHMARK(BM_CycleAnalysisAllTypes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_ReliabilityAnalysisAllTypes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // The reliability run reads what the cycle analysis reads: its floor is the cycle analysis. Both the
    // CPU the process spent and the time the user waits, since the fits run beside the reading.
    const std::string reliability = "BM_ReliabilityAnalysisAllTypes/min_time:2.000/process_time";
    const std::string cycle = "BM_CycleAnalysisAllTypes/min_time:2.000/process_time";
    return quorin::bench::runPlantBenchmarks(argc, argv, {{reliability, cycle}, {reliability, cycle, true}});
}
