#include "widgets/BackgroundTask.h"

#ifdef __linux__
#include <sys/resource.h>

#include <cerrno>
#include <unistd.h>
#endif

namespace quorin::ui {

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
