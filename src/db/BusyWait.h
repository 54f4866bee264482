#pragma once

#include <QSqlDatabase>

#include <functional>

namespace quorin::db {

// How long a statement waits for another process's lock before it fails as busy.
inline constexpr int kBusyWaitLimitMs = 8000;

// Makes the connection wait for a lock held by another process in short steps, up to
// kBusyWaitLimitMs, telling the observer at every step. Replaces SQLite's silent busy timeout.
void installBusyWait(const QSqlDatabase &database);

// True while `database` waits for another process's lock and the observer runs (a repaint of the
// window): SQLite forbids using a connection from inside its own busy handler, so nothing may run a
// statement on it then. Readers that may be asked during a repaint (a lazy grid) check this and read
// later; any statement prepared on the connection meanwhile is refused ("not authorized").
bool isWaitingForLock(const QSqlDatabase &database);

// Called at each step of a wait on the program's main thread (never on another thread), e.g. to
// show that the program waits and to let the window repaint. Returns the previous observer.
using BusyWaitObserver = std::function<void()>;
BusyWaitObserver setBusyWaitObserver(BusyWaitObserver observer);

} // namespace quorin::db
