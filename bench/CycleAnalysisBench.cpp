// The cycle analysis of every fault type over every equipment for ten years of a large plant,
// against its floor: a small C program (the SQLite C API alone) running the one ordered statement the
// analysis reads in one pass and walking every row. Prints Quorin's CPU time, the floor's and the ratio.
#include "analysis/AnalysisLists.h"
#include "analysis/CycleAnalysisRun.h"
#include "SamplePlant.h"
#include "db/DataStore.h"
#include "db/RawStatement.h"
#include "sample/SampleData.h"
#include "db/TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

const QDate kFrom = quorin::bench::kPlantFrom;
const QDate kTo = quorin::bench::kPlantTo;

quorin::bench::SamplePlant &plant()
{
    return quorin::bench::samplePlant();
}

// (a) The same records (equipment, date, hours of every record in the period), read once.
void BM_ReadRecordsOnce(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QSqlQuery query(plant().store->database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?"));
        query.addBindValue(quorin::dateText(kFrom));
        query.addBindValue(quorin::dateText(kTo));
        if (!query.exec()) {
            state.SkipWithError(query.lastError().text().toStdString().c_str());
            return;
        }
        qint64 rows = 0;
        double hours = 0;
        qsizetype characters = 0;
        while (query.next()) {
            characters += query.value(0).toString().size() + query.value(1).toString().size();
            hours += query.value(2).toDouble();
            ++rows;
        }
        benchmark::DoNotOptimize(hours);
        benchmark::DoNotOptimize(characters);
        state.counters["records"] = double(rows);
    }
}

// (a') The same read straight from SQLite, the way the analysis reads: the fairer baseline.
void BM_ReadRecordsOnceRaw(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        quorin::db::RawStatement query(plant().store->database(),
                                       QStringLiteral("SELECT 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?"));
        query.bind(1, quorin::dateText(kFrom));
        query.bind(2, quorin::dateText(kTo));
        qint64 rows = 0;
        double hours = 0;
        qsizetype bytes = 0;
        while (query.step() == quorin::db::RawStatement::Step::Row) {
            bytes += query.textBytes(0).size() + query.textBytes(1).size();
            hours += query.real(2);
            ++rows;
        }
        benchmark::DoNotOptimize(hours);
        benchmark::DoNotOptimize(bytes);
        state.counters["records"] = double(rows);
    }
}

// The floor: the one ordered statement over every fault type in plain C on a connection of its own,
// every column of every row read. The number of rows, or -1 on failure.
long long walkOrderedStatement(const char *path, const char *from, const char *to, double *checksum)
{
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt *statement = NULL;
    const char *sql = "SELECT 故障名称, 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE +日期 BETWEEN ? AND ? "
                      "ORDER BY 故障名称, 设备编号, 日期, 序号";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_bind_text(statement, 1, from, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, to, -1, SQLITE_STATIC);
    long long rows = 0;
    long long bytes = 0;
    double hours = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < 3; ++column) {
            const unsigned char *text = sqlite3_column_text(statement, column);
            bytes += text ? text[0] + sqlite3_column_bytes(statement, column) : 0;
        }
        hours += sqlite3_column_double(statement, 3);
        ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    *checksum = hours + (double)bytes;
    return rows;
}

void BM_C_OrderedStatementFloor(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    const QByteArray path = plant().path.toUtf8();
    const QByteArray from = quorin::dateText(kFrom).toUtf8(), to = quorin::dateText(kTo).toUtf8();
    for (auto _ : state) {
        double checksum = 0;
        const long long rows = walkOrderedStatement(path.constData(), from.constData(), to.constData(), &checksum);
        if (rows < 0) {
            state.SkipWithError("the C walk failed");
            return;
        }
        benchmark::DoNotOptimize(checksum);
        state.counters["records"] = double(rows);
    }
}

// (b) The whole analysis: every fault type over every equipment for the whole period, read as the
// analysis chooses (per type in a data file) and, for comparison, each way.
void BM_FullCycleAnalysis(benchmark::State &state)
{
    if (!plant().store) {
        state.SkipWithError(plant().error.toStdString().c_str());
        return;
    }
    quorin::analysis::CycleAnalysisRequest request = quorin::bench::wholePlantRequest();
    request.reading = quorin::db::FaultLogReading(state.range(0)); // 0 automatic, 1 per type, 2 one pass
    for (auto _ : state) {
        const quorin::analysis::CycleAnalysisResult result =
            quorin::analysis::RunCycleAnalysis(request, plant().store->database());
        if (!result.completed()) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        state.counters["rows"] = double(result.rows.size());
    }
}

BENCHMARK(BM_ReadRecordsOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadRecordsOnceRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullCycleAnalysis)->ArgName("reading")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_C_OrderedStatementFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);


void printQueryPlan()
{
    if (!plant().store)
        return;
    QSqlQuery plan(plant().store->database());
    plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + quorin::analysis::cycleRecordStatement());
    plan.addBindValue(plant().lists.faultTypes.value(0));
    plan.addBindValue(quorin::dateText(kFrom));
    plan.addBindValue(quorin::dateText(kTo));
    if (!plan.exec())
        return;
    while (plan.next())
        std::fprintf(stderr, "query plan: %s\n", plan.value(3).toString().toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    return quorin::bench::runPlantBenchmarks(
        argc, argv,
        {
            {"BM_FullCycleAnalysis/reading:0/min_time:2.000", "BM_C_OrderedStatementFloor/min_time:2.000"},
            {"BM_FullCycleAnalysis/reading:1/min_time:2.000", "BM_C_OrderedStatementFloor/min_time:2.000"},
            {"BM_FullCycleAnalysis/reading:2/min_time:2.000", "BM_C_OrderedStatementFloor/min_time:2.000"},
        },
        printQueryPlan);
}
