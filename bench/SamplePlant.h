#pragma once

#include "analysis/AnalysisLists.h"
#include "analysis/CycleAnalysisRun.h"
#include "db/DataStore.h"
#include "FloorRatio.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace quorin::bench {

// The large plant the benchmarks measure on: ten years of 500 equipment and 200 fault types.
inline const QDate kPlantFrom(2015, 1, 1);
inline const QDate kPlantTo(2024, 12, 31);

struct SamplePlant {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::DataStore> store; // none when it could not be made (error says why)
    analysis::AnalysisLists lists;
    QString error;
};

// Built once per process, as `quorin-cli sample --equipment 500 --types 200 --records 1000000
// --from 2015-01-01 --to 2024-12-31 --seed 7` builds it: the sample takes longer to make than every
// measurement together. QUORIN_BENCH_DATA names such a file made before, to skip that step (opening
// brings a file of an earlier version up to date with the indexes, once).
SamplePlant &samplePlant();
// Closes the file and removes the temporary folder; call before the application object goes.
void releaseSamplePlant();

// The whole main of a benchmark over the plant: the application object, the chosen benchmarks with
// their floors' ratios (runWithFloorRatios), then the plant released while Qt is still up.
// `beforeRuns` prints what the program shows first (query plans). 1 for an unknown argument.
int runPlantBenchmarks(int argc, char **argv, const std::vector<FloorPair> &pairs,
                       const std::function<void()> &beforeRuns = {});

// Every equipment and fault type over the plant's ten years, as the analysis windows run them.
analysis::CycleAnalysisRequest wholePlantRequest();

} // namespace quorin::bench
