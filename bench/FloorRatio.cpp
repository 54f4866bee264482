/*
 * Runs the selected benchmarks through a console reporter that also keeps, per benchmark name, the
 * seconds per iteration of each measured run, then prints a table of each pair's action against
 * its floor. The reporter's maps fill during RunSpecifiedBenchmarks and are read only after it
 * returns, so the table follows the usual report. childCpuSeconds gives benchmarks whose work runs
 * in child processes a figure to publish as the "cpu_s" counter, which the reporter then takes as
 * their CPU time.
 */
#include "FloorRatio.h"

#include <sys/resource.h>

#include <cstdio>
#include <map>

namespace quorin::bench {

namespace {

// The console report, keeping each benchmark's CPU seconds per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Aggregate rows and failed or skipped runs are left out, so each name maps only to a
            // measured iteration run.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The adjusted time is per iteration in the run's unit; dividing by the unit's
            // multiplier gives seconds, e.g. 250 in milliseconds over 1e3 is 0.25 s.
            m_wallSeconds[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto child = run.counters.find("cpu_s");
            m_cpuSeconds[run.benchmark_name()] = child != run.counters.end()
                                                     ? double(child->second)
                                                     : run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double> &cpuSeconds() const { return m_cpuSeconds; }
    const std::map<std::string, double> &wallSeconds() const { return m_wallSeconds; }

private:
    std::map<std::string, double> m_cpuSeconds;
    std::map<std::string, double> m_wallSeconds;
};

} // namespace

void runWithFloorRatios(const std::vector<FloorPair> &pairs)
{
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool heading = false;
    for (const FloorPair &pair : pairs) {
        const auto &seconds = pair.wallTime ? reporter.wallSeconds() : reporter.cpuSeconds();
        const auto action = seconds.find(pair.action);
        const auto floor = seconds.find(pair.floor);
        // A pair is dropped when either benchmark was filtered out or failed, or when the floor is
        // zero, which would divide by zero.
        if (action == seconds.end() || floor == seconds.end() || floor->second <= 0)
            continue;
        if (!heading) {
            std::printf("\n%-44s %-44s %10s %10s %7s\n", "action", "floor", "action ms", "floor ms", "ratio");
            std::printf("(CPU time per iteration unless marked wall)\n");
            heading = true;
        }
        std::printf("%-44s %-44s %10.1f %10.1f %7.2f%s\n", pair.action.c_str(), pair.floor.c_str(),
                    action->second * 1e3, floor->second * 1e3, action->second / floor->second,
                    pair.wallTime ? " wall" : "");
    }
    std::fflush(stdout);
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // Seconds and microseconds are summed apart, e.g. 2 s + 1 s and 600000 + 500000 µs give 3 +
    // 1.1 = 4.1 s; only children already waited for count.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace quorin::bench
