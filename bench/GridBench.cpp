// The fault log grid over a million records: time to the first painted screen, time to jump to the
// last row, and the memory the grid adds above an empty one. Its floor: a C program reading what the
// first screen needs (the row count and the first page of rows) through the SQLite C API, plus an
// empty grid painting the same area; the ratio is printed.
#include "widgets/Grid.h"

#include "db/DataStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include "FloorRatio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// Resident and peak resident memory of this process, in kB.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray text;
    for (QByteArray chunk; !(chunk = status.read(4096)).isEmpty();)
        text += chunk; // procfs reports a size of 0: read until the end
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct MillionRecords {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    MillionRecords()
    {
        // Made by the command-line tool in its own process, so that this process's memory holds
        // only what the grid needs.
        QProcess::execute(QStringLiteral(QUORIN_CLI_PATH),
                          {QStringLiteral("sample"), QStringLiteral("--db"), path, QStringLiteral("--equipment"),
                           QStringLiteral("500"), QStringLiteral("--types"), QStringLiteral("200"),
                           QStringLiteral("--records"), QStringLiteral("1000000")});
    }
};

MillionRecords &data()
{
    static MillionRecords instance;
    return instance;
}

void BM_GridFirstScreen(benchmark::State &state)
{
    quorin::db::setApplicationDataFile(data().path);
    quorin::db::applicationDatabase(); // the connection is opened once per program, not per window
    double rssAbove = 0;
    double peakAbove = 0;
    double lastRowMs = 0;
    for (auto _ : state) {
        quorin::ui::Grid grid;
        grid.resize(1200, 800);
        grid.show();
        QApplication::processEvents();
        const long emptyKb = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        QString message;
        grid.bindQuery(QStringLiteral("select * from 故障登记表"), {}, message, quorin::db::applicationDatabase());
        const QPixmap screen = grid.grab(); // paints the visible rows
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(screen);

        timer.restart();
        grid.scrollToBottom();
        const QPixmap last = grid.grab();
        lastRowMs += timer.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(last);

        // Jump to two hundred places, as a user dragging the scroll bar would.
        for (int i = 0; i < 200; ++i)
            grid.verticalScrollBar()->setValue(i * 5000);
        grid.grab();
        // Later iterations reuse what the allocator kept from the first: the largest growth counts.
        rssAbove = std::max(rssAbove, (statusKb("VmRSS:") - emptyKb) / 1024.0);
        peakAbove = std::max(peakAbove, (statusKb("VmHWM:") - emptyKb) / 1024.0);
    }
    state.counters["last_row_ms"] = lastRowMs / double(state.iterations());
    state.counters["rss_above_empty_MB"] = rssAbove;
    state.counters["peak_above_empty_MB"] = peakAbove;
}
BENCHMARK(BM_GridFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstScreenFloor(benchmark::State &state)
{
    const QByteArray path = data().path.toUtf8();
    for (auto _ : state) {
        quorin::ui::Grid grid;
        grid.resize(1200, 800);
        grid.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        sqlite3 *db = nullptr;
        sqlite3_stmt *count = nullptr;
        sqlite3_stmt *page = nullptr;
        long long rows = 0;
        unsigned long touched = 0;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT count(*) FROM 故障登记表", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW
            && sqlite3_prepare_v2(db, "SELECT * FROM 故障登记表 LIMIT 256", -1, &page, nullptr) == SQLITE_OK) {
            rows = sqlite3_column_int64(count, 0);
            while (sqlite3_step(page) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(page); ++c)
                    touched += (unsigned long)sqlite3_column_bytes(page, c) + (sqlite3_column_text(page, c) ? 1 : 0);
            }
        }
        sqlite3_finalize(count);
        sqlite3_finalize(page);
        sqlite3_close(db);
        const QPixmap screen = grid.grab(); // the empty grid's paint of the same area
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(screen);
        benchmark::DoNotOptimize(touched);
        state.counters["rows"] = double(rows);
    }
}
BENCHMARK(BM_FirstScreenFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data();
    benchmark::Initialize(&argc, argv);
    quorin::bench::runWithFloorRatios({{"BM_GridFirstScreen/iterations:5/manual_time",
                                        "BM_FirstScreenFloor/iterations:5/manual_time", true}});
    benchmark::Shutdown();
    return 0;
}
