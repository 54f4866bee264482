#include "db/BusyWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

namespace quorin::db {

namespace {

constexpr int kStepMs = 25;

BusyWaitObserver &observer()
{
    static BusyWaitObserver instance;
    return instance;
}

int waitStep(void *, int attempt)
{
    thread_local QElapsedTimer waited;
    if (attempt == 0)
        waited.start();
    if (waited.elapsed() >= kBusyWaitLimitMs)
        return 0; // give up: the statement fails as busy
    QThread::msleep(kStepMs);
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread() && observer())
        observer()();
    return 1;
}

} // namespace

void installBusyWait(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.driver())
        return;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    if (sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData()))
        sqlite3_busy_handler(connection, waitStep, nullptr);
}

BusyWaitObserver setBusyWaitObserver(BusyWaitObserver replacement)
{
    BusyWaitObserver previous = std::move(observer());
    observer() = std::move(replacement);
    return previous;
}

} // namespace quorin::db
