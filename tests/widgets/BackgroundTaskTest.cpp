// Background work hands its result to the receiver's thread; start-up work gives way to the window.
#include "widgets/BackgroundTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace quorin::ui;

// The task records its thread and its nice value before and after yieldToTheWindow. The checks
// are: work on another thread, callback on this one, and the worker's nice value raised to at
// least 10 while this thread's stays as it was.
TEST(BackgroundTask, ResultArrivesOnTheReceiversThreadAndStartUpWorkGivesWay)
{
    QObject receiver;
    struct Seen {
        int niceBefore = 0;
        int niceAfter = 0;
        Qt::HANDLE thread = nullptr;
    };
    bool done = false;
    Seen arrived;
    Qt::HANDLE doneOn = nullptr;
    runInBackground(
        &receiver,
        [] {
            Seen seen;
            seen.thread = QThread::currentThreadId();
            seen.niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            yieldToTheWindow();
            seen.niceAfter = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            return seen;
        },
        [&](const Seen &seen) {
            arrived = seen;
            doneOn = QThread::currentThreadId();
            done = true;
        });
    QElapsedTimer limit;
    limit.start();
    // Events must be processed for the queued result to arrive; the 60 s limit turns a hang into a
    // failed assertion.
    while (!done && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(done);
    EXPECT_NE(arrived.thread, QThread::currentThreadId());
    EXPECT_EQ(doneOn, QThread::currentThreadId());
    // A worker at nice 0 goes to 10; one already at 12 stays at 12.
    EXPECT_EQ(arrived.niceAfter, std::max(arrived.niceBefore, 10));
    // The window's thread keeps its own.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), arrived.niceBefore);
}
