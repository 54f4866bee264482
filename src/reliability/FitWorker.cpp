/*
 * Runs the fits on one worker thread fed through a queue of at most eight jobs. One mutex guards
 * all the state, and one condition variable is notified on every change, so submit, take and the
 * worker all wait on it. A single thread pops from the front and pushes results in that order, so
 * types come back in submit order. The handed-in and handed-back counts let take(true) tell when
 * nothing is queued or in progress.
 */
#include "reliability/FitWorker.h"

#include <algorithm>

namespace quorin::reliability {

namespace {
constexpr std::size_t kMostWaiting = 8;
}

// The thread starts last because it is declared after every other member, so work() never sees an
// unconstructed mutex or queue.
FitWorker::FitWorker(ReliabilitySettings settings) : m_settings(std::move(settings)), m_thread([this] { work(); }) {}

FitWorker::~FitWorker()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the worker cannot miss it between testing its wait predicate and
        // going to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void FitWorker::submit(Job job)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.size() < kMostWaiting; });
    m_waiting.push_back(std::move(job));
    ++m_handedIn;
    lock.unlock();
    m_changed.notify_all();
}

std::vector<FitWorker::Fitted> FitWorker::take(bool all)
{
    std::unique_lock lock(m_mutex);
    if (all)
        m_changed.wait(lock, [this] { return m_handedBack + qsizetype(m_fitted.size()) == m_handedIn; });
    std::vector<Fitted> fitted = std::move(m_fitted);
    m_fitted.clear();
    // Counts what leaves now, so a later take(true) still compares against every job ever handed
    // in.
    m_handedBack += qsizetype(fitted.size());
    return fitted;
}

void FitWorker::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            // Reached only when stopping with an empty queue: jobs still waiting at destruction
            // are fitted before the thread returns.
            if (m_waiting.empty())
                return;
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        // Wakes a submit that is blocked on a full queue.
        m_changed.notify_all();
        Fitted fitted;
        fitted.index = job.index;
        for (auto &[row, sample] : job.rows) {
            // Tallied once here for every fit, and kept so for the plots.
            TalliedLives lives = talliedLivesOf(sample.completeDays, sample.suspensionDays, m_settings);
            row.figures = computeReliabilityFigures(sample, lives, m_settings);
            row.completeDays = std::move(lives.lives);
            row.suspensionDays = std::move(lives.suspensions);
            fitted.rows.append(std::move(row));
        }
        {
            std::lock_guard lock(m_mutex);
            m_fitted.push_back(std::move(fitted));
        }
        // Wakes a take(true) that is waiting for this result.
        m_changed.notify_all();
    }
}

} // namespace quorin::reliability
