#pragma once

#include "reliability/ReliabilityFigures.h"
#include "reliability/ReliabilityRun.h"

#include <QList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorin::reliability {

// Fits the fault types' samples on a thread of its own while the run reads the next type: reading and
// fitting take about as long as each other, so the run lasts about the longer of the two rather than
// their sum. Types come back in the order they were handed in; the figures are the same as fitted inline.
class FitWorker {
public:
    // A type's rows, each with its sample still to fit (`completeDays`/`suspensionDays` in any order).
    struct Job {
        qsizetype index = 0;
        std::vector<std::pair<ReliabilityRow, FaultTypeSample>> rows;
    };
    struct Fitted {
        qsizetype index = 0;
        QList<ReliabilityRow> rows;
    };

    explicit FitWorker(ReliabilitySettings settings);
    ~FitWorker();
    FitWorker(const FitWorker &) = delete;
    FitWorker &operator=(const FitWorker &) = delete;

    // Waits while a few types are still waiting for their fit, so memory stays bounded.
    void submit(Job job);
    // The types fitted so far, in the order handed in; with `all`, waits for every type handed in.
    std::vector<Fitted> take(bool all);

private:
    void work();

    const ReliabilitySettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_waiting;
    std::vector<Fitted> m_fitted;
    qsizetype m_handedIn = 0;
    qsizetype m_handedBack = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorin::reliability
