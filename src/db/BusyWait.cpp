#include "db/BusyWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>

namespace quorin::db {

namespace {

constexpr int kStepMs = 25;

BusyWaitObserver &observer()
{
    static BusyWaitObserver instance;
    return instance;
}

// The connection whose wait the observer is serving (main thread only; nullptr outside a wait).
std::atomic<sqlite3 *> waitingConnection{nullptr};

sqlite3 *connectionOf(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The backstop for code that does not ask isWaitingForLock: no statement is even prepared on a
// connection that is inside its own wait.
int refuseWhileWaiting(void *connection, int, const char *, const char *, const char *, const char *)
{
    return waitingConnection.load(std::memory_order_relaxed) == connection ? SQLITE_DENY : SQLITE_OK;
}

int waitStep(void *connection, int attempt)
{
    thread_local QElapsedTimer waited;
    if (attempt == 0)
        waited.start();
    if (waited.elapsed() >= kBusyWaitLimitMs)
        return 0; // give up: the statement fails as busy
    QThread::msleep(kStepMs);
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread() && observer()) {
        sqlite3 *outer = waitingConnection.exchange(static_cast<sqlite3 *>(connection));
        struct Restore {
            sqlite3 *outer;
            ~Restore() { waitingConnection.store(outer); }
        } restore{outer};
        observer()();
    }
    return 1;
}

} // namespace

void installBusyWait(const QSqlDatabase &database)
{
    if (sqlite3 *connection = connectionOf(database)) {
        sqlite3_busy_handler(connection, waitStep, connection);
        sqlite3_set_authorizer(connection, refuseWhileWaiting, connection);
    }
}

bool isWaitingForLock(const QSqlDatabase &database)
{
    sqlite3 *waiting = waitingConnection.load(std::memory_order_relaxed);
    return waiting && connectionOf(database) == waiting;
}

BusyWaitObserver setBusyWaitObserver(BusyWaitObserver replacement)
{
    BusyWaitObserver previous = std::move(observer());
    observer() = std::move(replacement);
    return previous;
}

} // namespace quorin::db
