#pragma once

namespace quorin::ui {

// The program speaks Chinese whatever the machine's locale: date pickers' calendars name months
// and weekdays in Chinese, numbers and dates read the same everywhere. Called once at start-up,
// before any window is made.
void applyProgramLocale();

} // namespace quorin::ui
