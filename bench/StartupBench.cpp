// The program's start against a trivial Qt window, in pairs: each iteration starts
// quorin_start_probe once on the data file and once with --trivial, and compares when a menu first
// answered (the window's thread's CPU time, and the wall time) and the longest stall of the window's
// thread until 点检提示 had opened. The due list is asked for on the data's last day, so that a
// sample whose records end before today still has inspections due.
//
//   QUORIN_BENCH_DATA=/tmp/s1m.mdb build/bin/bench_startup      (a copy: the start takes its backup)
#include "SamplePlant.h"

#include "db/DataStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

std::map<QString, double> runProbe(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QUORIN_START_PROBE_PATH), arguments);
    std::map<QString, double> figures;
    if (!probe.waitForFinished(-1) || probe.exitCode() != 0)
        return figures;
    for (const QByteArray &field : probe.readAllStandardOutput().trimmed().split(' ')) {
        const qsizetype equals = field.indexOf('=');
        if (equals > 0)
            figures[QString::fromUtf8(field.left(equals))] = field.mid(equals + 1).toDouble();
    }
    return figures;
}

void BM_StartPairedWithTrivialWindow(benchmark::State &state)
{
    auto &plant = quorin::bench::samplePlant();
    if (!plant.store) {
        state.SkipWithError(plant.error.toStdString().c_str());
        return;
    }
    const QString file = plant.path;
    // A private settings and data folder: the defaults, whatever the machine's user chose.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    const QString today = quorin::bench::kPlantTo.toString(Qt::ISODate);
    // The first start of the day takes the automatic backup; it is not what is measured.
    runProbe({QStringLiteral("--today"), today, file}, environment);
    double programCpu = 0, trivialCpu = 0, programWall = 0, trivialWall = 0, stall = 0;
    int pairs = 0;
    for (auto _ : state) {
        auto program = runProbe({QStringLiteral("--today"), today, file}, environment);
        auto trivial = runProbe({QStringLiteral("--trivial"), file}, environment);
        if (program.empty() || trivial.empty()) {
            state.SkipWithError("the start probe failed");
            return;
        }
        programCpu += program["window_thread_cpu_ms"];
        trivialCpu += trivial["window_thread_cpu_ms"];
        programWall += program["answered_ms"];
        trivialWall += trivial["answered_ms"];
        stall = std::max(stall, program["longest_stall_ms"]);
        ++pairs;
    }
    state.counters["program_cpu_ms"] = programCpu / pairs;
    state.counters["trivial_cpu_ms"] = trivialCpu / pairs;
    state.counters["cpu_ratio"] = programCpu / trivialCpu;
    state.counters["program_wall_ms"] = programWall / pairs;
    state.counters["trivial_wall_ms"] = trivialWall / pairs;
    state.counters["wall_ratio"] = programWall / trivialWall;
    state.counters["longest_stall_ms"] = stall;
    std::printf("start: a menu answers after %.1f ms of the window's thread (trivial window %.1f ms): ratio %.2f; "
                "wall %.1f / %.1f ms: ratio %.2f\n",
                programCpu / pairs, trivialCpu / pairs, programCpu / trivialCpu, programWall / pairs,
                trivialWall / pairs, programWall / trivialWall);
}

BENCHMARK(BM_StartPairedWithTrivialWindow)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    // The pair is taken inside the benchmark (its counters): no floor to divide by here.
    return quorin::bench::runPlantBenchmarks(argc, argv, {});
}
