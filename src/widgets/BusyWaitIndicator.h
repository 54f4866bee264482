#pragma once

namespace quorin::ui {

// While a statement waits for another process's lock: the busy pointer, "数据库忙，正在等待…" in
// the status bar's progress panel, and the window kept painted. Both go back once the wait is over.
// Only painting runs during the wait (no input, timer or queued call), and a lazy grid painted then
// reads its rows after the wait: nothing touches the waiting connection.
void installBusyWaitIndicator();

inline constexpr const char *kBusyWaitText = "数据库忙，正在等待…";

} // namespace quorin::ui
