// Time to fill a data file with sample records (one transaction, prepared statements).
#include "db/DataStore.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_FillSampleData(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QString error;
        auto store = quorin::db::DataStore::open(dir.filePath(QStringLiteral("bench.mdb")),
                                                  quorin::db::DataStore::OpenMode::CreateIfMissing, error);
        quorin::db::SampleDataOptions options;
        options.equipmentCount = 500;
        options.faultTypeCount = 200;
        options.recordCount = state.range(0);
        quorin::db::SampleDataSummary summary;
        QString message;
        state.ResumeTiming();
        if (!quorin::db::fillSampleData(store->database(), options, summary, message))
            state.SkipWithError(message.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillSampleData)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
