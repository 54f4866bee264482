// The cycle analysis and every statistics action on the same million records, in a data file and
// on a PostgreSQL server, side by side; the analysis's CSV must be the same bytes from both.
//
//   build/bin/bench_engines                      (makes the sample, starts a throwaway server, copies)
//   QUORIN_BENCH_DATA=/tmp/s1m.mdb QUORIN_BENCH_SERVER=postgresql://me@/quorin_bench?host=/run/postgresql
//       build/bin/bench_engines    (both on one command line: an existing sample; an empty or already
//                                   copied database)
//
// The server ÷ file figure of the cycle analysis, pairs taken in turns (counter server/file):
//   build/bin/bench_engines --benchmark_filter=CycleAnalysis
//
// The sample is made as `quorin-cli sample --db /tmp/s1m.mdb --equipment 500 --types 200 --records 1000000
// --from 2015-01-01 --to 2024-12-31 --seed 7` makes it.
#include "analysis/AnalysisLists.h"
#include "analysis/CycleAnalysisRun.h"
#include "analysis/ResultCsv.h"
#include "db/DataStore.h"
#include "db/DatabaseCopy.h"
#include "db/TextHelpers.h"
#include "sample/SampleData.h"
#include "statistics/StatisticsQueries.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "FloorRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using quorin::db::DataStore;

const QDate kFrom(2015, 1, 1);
const QDate kTo(2024, 12, 31);

struct Plants {
    QTemporaryDir dir;
    std::unique_ptr<DataStore> file;
    std::unique_ptr<DataStore> server;
    QString serverState; // set when this program started the server
    quorin::analysis::AnalysisLists lists;
    QString error;
};

std::unique_ptr<Plants> &holder()
{
    static std::unique_ptr<Plants> plants;
    return plants;
}

// The server gets a buffer cache that holds the analyses' index, as the file has the system's page
// cache (PostgreSQL's default of 128MB holds a fifth of it at five million records).
bool runServerScript(const QString &action, const QString &state)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QUORIN_TEST_SERVER_BUFFERS")))
        environment.insert(QStringLiteral("QUORIN_TEST_SERVER_BUFFERS"), QStringLiteral("1GB"));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"), {QStringLiteral(QUORIN_TEST_SERVER_SCRIPT), action, state});
    return script.waitForFinished(-1) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

Plants &plants()
{
    std::unique_ptr<Plants> &p = holder();
    if (p)
        return *p;
    p = std::make_unique<Plants>();
    const QString given = qEnvironmentVariable("QUORIN_BENCH_DATA");
    const QString file = given.isEmpty() ? p->dir.filePath(QStringLiteral("bench.mdb")) : given;
    p->file = DataStore::open(file, given.isEmpty() ? DataStore::OpenMode::CreateIfMissing : DataStore::OpenMode::ExistingOnly,
                              p->error);
    if (!p->file)
        return *p;
    if (given.isEmpty()) {
        quorin::db::SampleDataOptions options;
        options.equipmentCount = 500;
        options.faultTypeCount = 200;
        options.recordCount = 1000000;
        options.from = kFrom;
        options.to = kTo;
        options.seed = 7;
        quorin::db::SampleDataSummary summary;
        if (!quorin::db::fillSampleData(p->file->database(), options, summary, p->error)) {
            p->file.reset();
            return *p;
        }
    }
    QString url = qEnvironmentVariable("QUORIN_BENCH_SERVER");
    if (url.isEmpty()) {
        p->serverState = p->dir.filePath(QStringLiteral("server.state"));
        if (!runServerScript(QStringLiteral("start"), p->serverState)) {
            p->error = QStringLiteral("the throwaway server did not start");
            p->file.reset();
            return *p;
        }
        QFile state(p->serverState);
        state.open(QIODevice::ReadOnly);
        for (const QByteArray &line : state.readAll().split('\n'))
            if (line.startsWith("url="))
                url = QString::fromUtf8(line.mid(4));
    }
    p->server = DataStore::open(url, DataStore::OpenMode::CreateIfMissing, p->error);
    if (!p->server) {
        p->file.reset();
        return *p;
    }
    QSqlQuery count(p->server->database());
    if (count.exec(QStringLiteral("SELECT count(*) FROM 故障登记表")) && count.next() && count.value(0).toLongLong() == 0) {
        const quorin::db::CopyOutcome copied = quorin::db::copyDatabase(*p->file, *p->server);
        if (!copied.ok) {
            p->error = copied.message;
            p->file.reset();
            return *p;
        }
    }
    if (!quorin::analysis::loadAnalysisLists(p->file->database(), p->lists, p->error))
        p->file.reset();
    return *p;
}

void stopServer()
{
    if (holder() && !holder()->serverState.isEmpty()) {
        holder()->server.reset();
        runServerScript(QStringLiteral("stop"), holder()->serverState);
    }
}

QSqlDatabase databaseOf(bool server)
{
    return server ? plants().server->database() : plants().file->database();
}

bool ready(benchmark::State &state)
{
    if (plants().file && plants().server)
        return true;
    state.SkipWithError(plants().error.toStdString().c_str());
    return false;
}

quorin::analysis::CycleAnalysisRequest everything()
{
    quorin::analysis::CycleAnalysisRequest request;
    request.startDate = quorin::dateText(kFrom);
    request.endDate = quorin::dateText(kTo);
    request.equipmentNumbers = plants().lists.equipmentNumbers;
    request.faultTypes = plants().lists.faultTypes;
    request.faultTypeList = plants().lists.faultTypes;
    return request;
}

void fail(benchmark::State &state, const QString &message)
{
    state.SkipWithError(message.toStdString().c_str());
}

void BM_CycleAnalysis(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    const auto request = everything();
    for (auto _ : state) {
        const auto result = quorin::analysis::RunCycleAnalysis(request, databaseOf(server));
        if (!result.completed())
            return fail(state, result.message);
        state.counters["rows"] = double(result.rows.size());
    }
}

// The analysis on the file and on the server in turns, each pair taken back to back so that the
// machine's load weighs on both alike; the counters are the medians of the pairs' wall times and of
// their ratios (server ÷ file). Over the whole log, or from `from` to the end (a long part of it
// walks the index on a server; a short one is left to the server's plan). The two must give the
// same rows.
void BM_CycleAnalysisPaired(benchmark::State &state, QDate from)
{
    if (!ready(state))
        return;
    auto request = everything();
    if (from.isValid())
        request.startDate = quorin::dateText(from);
    std::vector<double> fileSeconds;
    std::vector<double> serverSeconds;
    std::vector<double> ratios;
    QList<quorin::analysis::CycleResultRow> rows[2]; // file, server
    const auto wall = [&request, &rows](bool server, double &seconds) {
        const auto start = std::chrono::steady_clock::now();
        auto result = quorin::analysis::RunCycleAnalysis(request, databaseOf(server));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rows[server] = std::move(result.rows);
        return result.completed() ? QString() : result.message;
    };
    for (auto _ : state) {
        double file = 0;
        double server = 0;
        if (const QString failure = wall(false, file); !failure.isEmpty())
            return fail(state, failure);
        if (const QString failure = wall(true, server); !failure.isEmpty())
            return fail(state, failure);
        if (rows[0] != rows[1])
            return fail(state, QStringLiteral("the server's rows differ from the file's"));
        fileSeconds.push_back(file);
        serverSeconds.push_back(server);
        ratios.push_back(server / file);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    state.counters["file_ms"] = median(fileSeconds) * 1e3;
    state.counters["server_ms"] = median(serverSeconds) * 1e3;
    state.counters["server/file"] = median(ratios);
    state.counters["lowest"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["highest"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}

void BM_PeriodTotals(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::periodTotals(databaseOf(server), {kFrom, kTo, QStringLiteral("所有")}, message))
            return fail(state, message);
}

void BM_PeriodTotalsNightShift(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::periodTotals(databaseOf(server), {kFrom, kTo, QStringLiteral("夜班")}, message))
            return fail(state, message);
}

void BM_FaultTypeRanking(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::faultTypeRanking(databaseOf(server), {kFrom, kTo, QStringLiteral("所有")}, 20, message))
            return fail(state, message);
}

void BM_FaultTypeRankingOneYear(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::faultTypeRanking(databaseOf(server), {QDate(2024, 1, 1), kTo, QStringLiteral("所有")}, 20,
                                                  message))
            return fail(state, message);
}

void BM_EquipmentRankings(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::equipmentRanking(databaseOf(server), kFrom, kTo, message))
            return fail(state, message);
}

void BM_EquipmentHistory(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    const QString equipment = plants().lists.equipmentNumbers.value(0);
    for (auto _ : state)
        if (!quorin::statistics::equipmentHistory(databaseOf(server), equipment, kFrom, kTo, message))
            return fail(state, message);
}

void BM_AnnualFigures(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::monthlyFigures(databaseOf(server), QStringLiteral("2024"), QStringLiteral("所有"), message))
            return fail(state, message);
}

void BM_YearsWithRecords(benchmark::State &state, bool server)
{
    if (!ready(state))
        return;
    QString message;
    for (auto _ : state)
        if (!quorin::statistics::yearsWithRecords(databaseOf(server), message))
            return fail(state, message);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const struct {
        const char *name;
        void (*run)(benchmark::State &, bool);
    } actions[] = {
        {"CycleAnalysis", BM_CycleAnalysis},         {"PeriodTotals", BM_PeriodTotals},
        {"PeriodTotalsNightShift", BM_PeriodTotalsNightShift}, {"FaultTypeRanking", BM_FaultTypeRanking},
        {"FaultTypeRankingOneYear", BM_FaultTypeRankingOneYear}, {"EquipmentRankings", BM_EquipmentRankings},
        {"EquipmentHistory", BM_EquipmentHistory},   {"AnnualFigures", BM_AnnualFigures},
        {"YearsWithRecords", BM_YearsWithRecords},
    };
    for (const auto &action : actions) {
        for (const bool server : {false, true}) {
            const std::string name = std::string(action.name) + (server ? "/PostgreSQL" : "/SQLite");
            benchmark::RegisterBenchmark(name.c_str(), action.run, server)->Unit(benchmark::kMillisecond)->MinTime(1.0);
        }
    }
    // Paired in turns: the figure for "the server within 1.5× the file" (its counter server/file).
    const struct {
        const char *name;
        QDate from;
    } periods[] = {{"", {}}, {"/LastYear", QDate(2024, 1, 1)}, {"/LastTwoMonths", QDate(2024, 11, 1)}};
    for (const auto &period : periods)
        benchmark::RegisterBenchmark((std::string("CycleAnalysis/PairedServerOverFile") + period.name).c_str(),
                                     BM_CycleAnalysisPaired, period.from)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9)
            ->UseRealTime();
    // The one thing checked before measuring: the analysis gives the same CSV bytes from both.
    if (plants().file && plants().server) {
        const auto request = everything();
        const QByteArray fromFile = quorin::analysis::cycleResultCsv(
            quorin::analysis::RunCycleAnalysis(request, databaseOf(false)).rows);
        const QByteArray fromServer = quorin::analysis::cycleResultCsv(
            quorin::analysis::RunCycleAnalysis(request, databaseOf(true)).rows);
        benchmark::AddCustomContext("cycle CSV bytes (file / server)",
                                    std::to_string(fromFile.size()) + " / " + std::to_string(fromServer.size()));
        benchmark::AddCustomContext("cycle CSV identical", fromFile == fromServer ? "yes" : "NO");
    } else {
        std::fprintf(stderr, "bench_engines: %s\n", plants().error.toUtf8().constData());
    }
    // Each action on the server over the same on the file, in wall time (the server's work is in
    // another process).
    std::vector<quorin::bench::FloorPair> pairs;
    for (const auto &action : actions) {
        const std::string name = action.name;
        pairs.push_back({name + "/PostgreSQL/min_time:1.000", name + "/SQLite/min_time:1.000", true});
    }
    quorin::bench::runWithFloorRatios(pairs);
    benchmark::Shutdown();
    stopServer();
    holder().reset();
    return 0;
}
