#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace quorin::bench {

// An action and the cheapest honest program doing the same work (a C walk of the same index, the
// sqlite3 shell running our statement, a trivial window), each a benchmark of this program.
struct FloorPair {
    std::string action;
    std::string floor;
    // Wall time instead of CPU time: for work split between this process and a server's.
    bool wallTime = false;
};

// Runs the selected benchmarks with the usual console report, then prints for each pair whose two
// benchmarks both ran the action's CPU time per iteration over its floor's. A benchmark whose work
// happens in another process reports that process's CPU seconds per iteration in the counter
// "cpu_s", which then stands for its CPU time.
void runWithFloorRatios(const std::vector<FloorPair> &pairs);

// CPU seconds used by finished child processes so far (for "cpu_s").
double childCpuSeconds();

} // namespace quorin::bench
