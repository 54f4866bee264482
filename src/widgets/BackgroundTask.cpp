#include "widgets/BackgroundTask.h"

#include <QMutex>
#include <QSet>

#ifdef __linux__
#include <sys/resource.h>

#include <cerrno>
#include <unistd.h>
#endif

namespace quorin::ui {

namespace {
QMutex runningMutex;
QSet<QThread *> running;
} // namespace

void registerBackgroundThread(QThread *thread)
{
    QMutexLocker lock(&runningMutex);
    running.insert(thread);
    // Told on the thread itself, before anything can delete the object.
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        QMutexLocker finishedLock(&runningMutex);
        running.remove(thread);
    }, Qt::DirectConnection);
}

void waitForBackgroundWork()
{
    for (;;) {
        QThread *thread = nullptr;
        {
            QMutexLocker lock(&runningMutex);
            if (running.isEmpty())
                return;
            thread = *running.begin();
        }
        // Objects are deleted on this thread only, so the one taken is still there.
        thread->wait();
        QMutexLocker lock(&runningMutex);
        running.remove(thread);
    }
}

void yieldToTheWindow()
{
#ifdef __linux__
    // On Linux a thread's niceness is its own (QThread's priorities do not reach ordinary threads).
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < 10)
        setpriority(PRIO_PROCESS, thread, 10); // never raises a thread already below it
#endif
}

} // namespace quorin::ui
