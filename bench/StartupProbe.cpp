// Starts a main window on a data file and says when it first answers: the time until a menu of
// its menu bar opens, asked for as soon as the window is shown (a user's first click), and the
// window's thread's CPU time until then. With --trivial the window is an empty QMainWindow with
// one menu: the floor. Without it, the program's own start: its main window, the start-up checks
// and the due list at start, as main.cpp does them. It also watches the window's thread until
// 点检提示 has opened (or the due list said there is nothing) and reports its longest stall.
//
//   quorin_start_probe [--trivial] [--today yyyy-MM-dd] FILE     (prints one line of key=value figures)
//
// --today stands for the day the program starts on, so that a sample whose records end before
// today still has inspections due.
#include "app/shell/DataSafetyActions.h"
#include "app/shell/InspectionActions.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProgramLocale.h"
#include "db/DataStore.h"
#include "widgets/BusyWaitIndicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures {
    QElapsedTimer sinceStart;
    double answeredMs = -1;
    double answeredCpuMs = -1;
    double answeredProcessCpuMs = -1;
    double longestStallMs = 0;
    double dueMs = -1;
    bool dueOpened = false;
    bool answered = false;
    bool dueKnown = false;
    std::function<void()> beforeExit;
    QString steps; // the window's thread's CPU time after each step of the start
    void step(const char *name) { steps += QStringLiteral(" %1_cpu_ms=%2").arg(QLatin1String(name)).arg(threadCpuMs(), 0, 'f', 1); }
};

void finishWhenDone(Figures &figures)
{
    if (!figures.answered || !figures.dueKnown)
        return;
    std::printf("answered_ms=%.1f window_thread_cpu_ms=%.1f process_cpu_ms=%.1f due_ms=%.1f due_opened=%d "
                "longest_stall_ms=%.1f%s\n",
                figures.answeredMs, figures.answeredCpuMs, figures.answeredProcessCpuMs, figures.dueMs,
                int(figures.dueOpened), figures.longestStallMs, figures.steps.toUtf8().constData());
    std::fflush(stdout);
    if (figures.beforeExit)
        figures.beforeExit();
    std::_Exit(0); // the figures are out; nothing else to wait for
}

// Opens the first menu of the bar at once, as a click would; records when it shows.
void askTheMenu(QMainWindow &window, Figures &figures)
{
    QMenu *menu = window.menuBar()->actions().constFirst()->menu();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&figures, menu] {
        if (figures.answered)
            return;
        figures.answered = true;
        figures.answeredMs = double(figures.sinceStart.nsecsElapsed()) / 1e6;
        figures.answeredCpuMs = threadCpuMs();
        figures.answeredProcessCpuMs = processCpuMs();
        QTimer::singleShot(0, menu, [menu] { menu->hide(); });
        finishWhenDone(figures);
    });
    QTimer::singleShot(0, menu, [menu, &window] { menu->popup(window.mapToGlobal(QPoint(10, 10))); });
}

// The window's thread's longest gap between two ticks of a 10 ms timer, less the 10 ms.
void watchStalls(QObject &owner, Figures &figures)
{
    auto *timer = new QTimer(&owner);
    auto *last = new QElapsedTimer;
    last->start();
    QObject::connect(timer, &QTimer::timeout, &owner, [&figures, last] {
        figures.longestStallMs = std::max(figures.longestStallMs, double(last->nsecsElapsed()) / 1e6 - 10);
        last->restart();
    });
    timer->start(10);
}

} // namespace

int main(int argc, char *argv[])
{
    Figures figures;
    figures.sinceStart.start();
    QApplication app(argc, argv);
    figures.step("application");
    const QStringList arguments = QApplication::arguments();
    const bool trivial = arguments.contains(QStringLiteral("--trivial"));
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: quorin_start_probe [--trivial] FILE\n");
        return 2;
    }
    if (trivial) {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("设备信息"))->addAction(QStringLiteral("退出"));
        window.showMaximized();
        figures.step("shown");
        figures.dueKnown = true;
        askTheMenu(window, figures);
        return app.exec();
    }
    const qsizetype todayAt = arguments.indexOf(QStringLiteral("--today"));
    const QDate today = todayAt > 0 ? QDate::fromString(arguments.value(todayAt + 1), Qt::ISODate) : QDate::currentDate();
    quorin::ui::applyProgramLocale();
    quorin::db::setApplicationDataFile(arguments.last());
    quorin::ui::installBusyWaitIndicator();
    quorin::ui::MainWindow window;
    figures.step("main_window");
    window.showMaximized();
    figures.step("shown");
    watchStalls(window, figures);
    window.dataSafety()->startStartupChecks();
    figures.step("checks_started");
    // The day's automatic backup is finished, never cut (the next start finds it done).
    figures.beforeExit = [&window] { window.dataSafety()->waitForStartupChecks(); };
    QTimer::singleShot(0, &window, [&window, &figures, today] {
        quorin::ui::openDueInspectionsAtStart(window, today, [&figures](bool opened) {
            figures.dueMs = double(figures.sinceStart.nsecsElapsed()) / 1e6;
            figures.dueOpened = opened;
            // Let the opened window paint before the watch ends.
            QTimer::singleShot(50, [&figures] {
                figures.dueKnown = true;
                finishWhenDone(figures);
            });
        });
    });
    askTheMenu(window, figures);
    return app.exec();
}
