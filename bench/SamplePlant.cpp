/*
 * Keeps one benchmark plant per process, made on first use: a file named by QUORIN_BENCH_DATA is
 * opened as it is, otherwise a million sample records are written into a temporary folder, and the
 * analysis lists are then loaded from it. Any failure leaves store empty with error set, and the
 * plant is kept, so later calls do not retry. wholePlantRequest takes its equipment and types from
 * those lists, and runPlantBenchmarks runs the benchmarks between creating the Qt application and
 * releasing the plant.
 */
#include "SamplePlant.h"

#include "db/TextHelpers.h"
#include "sample/SampleData.h"

#include <QCoreApplication>

namespace quorin::bench {

namespace {

std::unique_ptr<SamplePlant> &holder()
{
    // A function-local static reached through holder, so releaseSamplePlant resets the very
    // pointer samplePlant fills.
    static std::unique_ptr<SamplePlant> plant;
    return plant;
}

} // namespace

SamplePlant &samplePlant()
{
    std::unique_ptr<SamplePlant> &plant = holder();
    if (plant)
        return *plant;
    plant = std::make_unique<SamplePlant>();
    SamplePlant &p = *plant;
    const QString given = qEnvironmentVariable("QUORIN_BENCH_DATA");
    if (!given.isEmpty()) {
        p.path = given;
        p.store = db::DataStore::open(given, db::DataStore::OpenMode::ExistingOnly, p.error);
    } else {
        // dir belongs to the plant, so the generated file is removed when the plant is released.
        p.path = p.dir.filePath(QStringLiteral("bench.mdb"));
        p.store = db::DataStore::open(p.path, db::DataStore::OpenMode::CreateIfMissing, p.error);
        db::SampleDataOptions options;
        options.equipmentCount = 500;
        options.faultTypeCount = 200;
        options.recordCount = 1000000;
        options.from = kPlantFrom;
        options.to = kPlantTo;
        options.seed = 7;
        db::SampleDataSummary summary;
        if (p.store && !db::fillSampleData(p.store->database(), options, summary, p.error))
            p.store.reset();
    }
    // A failed load also drops the store, so every benchmark skips with p.error.
    if (p.store && !analysis::loadAnalysisLists(p.store->database(), p.lists, p.error))
        p.store.reset();
    return p;
}

void releaseSamplePlant()
{
    holder().reset();
}

analysis::CycleAnalysisRequest wholePlantRequest()
{
    const SamplePlant &plant = samplePlant();
    analysis::CycleAnalysisRequest request;
    request.startDate = dateText(kPlantFrom);
    request.endDate = dateText(kPlantTo);
    request.equipmentNumbers = plant.lists.equipmentNumbers;
    request.faultTypes = plant.lists.faultTypes;
    request.faultTypeList = plant.lists.faultTypes;
    return request;
}

int runPlantBenchmarks(int argc, char **argv, const std::vector<FloorPair> &pairs, const std::function<void()> &beforeRuns)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (beforeRuns)
        beforeRuns();
    runWithFloorRatios(pairs);
    benchmark::Shutdown();
    // Released while app, created above, is still alive.
    releaseSamplePlant();
    return 0;
}

} // namespace quorin::bench
