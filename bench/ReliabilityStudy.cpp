// The wider study of the reliability verdicts against a known truth: simulated renewal logs written as
// a real log is (repeat records 0 to d − 1 days after a failure, the next life from the last of them),
// more shapes and more types per setting than the seeded test. Each benchmark is one setting run once;
// its counters are the table: the share of types with the right pattern, the share called 耗损, the
// coverage of β's 90% interval, the mean fitted β over the true β, and the mean number of lives.
//   build/bin/bench_reliability_study [--types=N]   (default 300 types per setting)
#include "RenewalSimulation.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

int g_types = 300;

void BM_Verdicts(benchmark::State &state, double beta, double d)
{
    quorin::test::SimulationSetting setting;
    setting.beta = beta;
    setting.minInterval = d;
    quorin::test::SimulationTally tally;
    for (auto _ : state)
        tally = quorin::test::simulateTypes(std::uint64_t(1000 * beta + d), setting, g_types);
    state.counters["types"] = tally.types;
    state.counters["right%"] = 100 * tally.share(tally.patternRight);
    state.counters["wearout%"] = 100 * tally.share(tally.wearOut);
    state.counters["cover%"] = 100 * tally.coverage();
    state.counters["beta/true"] = tally.meanBeta() / beta;
    state.counters["lives"] = tally.livesSum / std::max(1, tally.types);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--types=", 8) == 0)
            g_types = std::max(1, std::atoi(argv[i] + 8));
    }
    for (const double beta : {0.5, 0.7, 1.0, 1.5, 2.5, 4.0}) {
        for (const double d : {1.0, 3.0, 7.0}) {
            const std::string name = "Verdicts/beta:" + std::to_string(beta).substr(0, 3) + "/d:" + std::to_string(int(d));
            benchmark::RegisterBenchmark(name.c_str(), BM_Verdicts, beta, d)->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    // Google Benchmark's own flags; --types is ours.
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--types=", 8) != 0)
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
