#pragma once

#include <QObject>
#include <QThread>

#include <memory>
#include <type_traits>
#include <utility>

namespace quorin::ui {

// Runs `work` on a thread of its own and hands its result to `done` on the receiver's thread, so
// that the window keeps answering meanwhile. `work` must not touch the receiver or the window's
// database connection (a connection belongs to the thread that opened it): it takes what it needs
// by value and opens its own. When the receiver is gone before the work ends, `done` is not called.
// For work nobody is waiting on at start (the start-up checks, the first due list, the window's
// picture): the calling thread gives way to the window's thread whenever both want a processor,
// so a click is answered first. Lasts as long as the thread.
void yieldToTheWindow();

// Work still running when the program ends would go on drawing or reading after the application
// object that serves it is gone; the program and the tests wait for it before they end.
void registerBackgroundThread(QThread *thread);
void waitForBackgroundWork();

template <typename Work, typename Done>
void runInBackground(QObject *receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([work = std::move(work), result]() mutable { *result = work(); });
    QObject::connect(thread, &QThread::finished, receiver, [result, done = std::move(done)]() mutable { done(*result); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    registerBackgroundThread(thread);
    thread->start();
}

} // namespace quorin::ui
