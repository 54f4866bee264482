#include "widgets/BackgroundTask.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace quorin::ui {

void yieldToTheWindow()
{
#ifdef __linux__
    // On Linux a thread's niceness is its own (QThread's priorities do not reach ordinary threads).
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

} // namespace quorin::ui
