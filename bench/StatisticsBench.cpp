// Every statistics action on ten years of a large plant, against plain C programs that walk the same
// covering index through the SQLite C API: in key order for the grouped walk (a sum per run of
// equal keys), or the date range with a hash table of fault names for a short period. The ratios
// are printed after the runs.
//
//   build/bin/quorin-cli sample --db /tmp/s1m.mdb --equipment 500 --types 200 --records 1000000
//       --from 2015-01-01 --to 2024-12-31 --seed 7     (one command)
//   QUORIN_BENCH_DATA=/tmp/s1m.mdb build/bin/bench_statistics
//
// Without QUORIN_BENCH_DATA the same million records are made in a temporary folder first.
// The streamed export alone: add --benchmark_filter=StreamedExport.
#include "SamplePlant.h"
#include "db/DataStore.h"
#include "db/LazySqlTableModel.h"
#include "db/TextHelpers.h"
#include "sample/SampleData.h"
#include "statistics/StatisticsExport.h"
#include "statistics/StatisticsQueries.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

const QDate kFrom = quorin::bench::kPlantFrom;
const QDate kTo = quorin::bench::kPlantTo;

quorin::bench::SamplePlant &plant()
{
    return quorin::bench::samplePlant();
}

bool ready(benchmark::State &state)
{
    if (plant().store)
        return true;
    state.SkipWithError(plant().error.toStdString().c_str());
    return false;
}

// ---- The plain C baseline: one scan of the table, a hash map of fault names. ----

struct Bucket {
    char *name;
    double hours;
    long long count;
};

struct HashMap {
    Bucket *buckets;
    size_t capacity;
    size_t size;
};

unsigned long hashOf(const unsigned char *text, int length)
{
    unsigned long h = 5381;
    for (int i = 0; i < length; ++i)
        h = h * 33 + text[i];
    return h;
}

Bucket *slotFor(HashMap *map, const unsigned char *name, int length)
{
    size_t i = hashOf(name, length) & (map->capacity - 1);
    while (map->buckets[i].name) {
        if ((int)strlen(map->buckets[i].name) == length && memcmp(map->buckets[i].name, name, (size_t)length) == 0)
            return &map->buckets[i];
        i = (i + 1) & (map->capacity - 1);
    }
    char *copy = (char *)malloc((size_t)length + 1);
    memcpy(copy, name, (size_t)length);
    copy[length] = 0;
    map->buckets[i].name = copy;
    ++map->size;
    return &map->buckets[i];
}

// Sums hours and occurrences per fault name of the records in [from, to], read on the date index
// (as the short plan reads them); the number of names, or -1 on failure.
long long dateRangeAggregate(const char *path, const char *from, const char *to, double *totalHours)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt *statement = nullptr;
    const char *sql = "SELECT 故障名称, 故障时间, 故障次数 FROM 故障登记表 INDEXED BY 故障登记表_日期_全部 "
                      "WHERE 日期 BETWEEN ? AND ?";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_bind_text(statement, 1, from, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, to, -1, SQLITE_STATIC);
    HashMap map = {(Bucket *)calloc(4096, sizeof(Bucket)), 4096, 0};
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char *name = sqlite3_column_text(statement, 0);
        const int length = sqlite3_column_bytes(statement, 0);
        Bucket *bucket = slotFor(&map, name ? name : (const unsigned char *)"", name ? length : 0);
        bucket->hours += sqlite3_column_double(statement, 1);
        bucket->count += sqlite3_column_int64(statement, 2);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    double hours = 0;
    for (size_t i = 0; i < map.capacity; ++i) {
        if (map.buckets[i].name) {
            hours += map.buckets[i].hours;
            free(map.buckets[i].name);
        }
    }
    free(map.buckets);
    *totalHours = hours;
    return (long long)map.size;
}

// Walks a covering index in its key order (keys compared as the index compares them, ASCII case
// ignored) and sums hours and occurrences per run of equal keys of the records in [from, to]: the
// least the grouped walk can do. The number of keys, or -1 on failure.
long long groupedIndexWalk(const char *path, const char *index, const char *key, const char *from, const char *to,
                           double *totalHours)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    char sql[512];
    snprintf(sql, sizeof sql, "SELECT %s, 日期, 故障时间, 故障次数 FROM 故障登记表 INDEXED BY %s ORDER BY %s", key,
             index, key);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    char previous[256] = "";
    int previousLength = -1;
    long long keys = 0;
    double hours = 0, keyHours = 0;
    long long keyCount = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const char *date = (const char *)sqlite3_column_text(statement, 1);
        if (!date || strcmp(date, from) < 0 || strcmp(date, to) > 0)
            continue;
        const char *name = (const char *)sqlite3_column_text(statement, 0);
        const int length = sqlite3_column_bytes(statement, 0);
        if (length != previousLength || sqlite3_strnicmp(name ? name : "", previous, length) != 0) {
            hours += keyHours;
            keyHours = 0;
            keyCount = 0;
            ++keys;
            previousLength = length < (int)sizeof previous ? length : (int)sizeof previous - 1;
            memcpy(previous, name ? name : "", (size_t)previousLength);
        }
        keyHours += sqlite3_column_double(statement, 2);
        keyCount += sqlite3_column_int64(statement, 3);
    }
    hours += keyHours;
    benchmark::DoNotOptimize(keyCount);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    *totalHours = hours;
    return keys;
}

template <typename Walk> void measureC(benchmark::State &state, const QDate &from, Walk walk)
{
    if (!ready(state))
        return;
    const QByteArray path = plant().path.toUtf8();
    const QByteArray first = quorin::dateText(from).toUtf8(), last = quorin::dateText(kTo).toUtf8();
    for (auto _ : state) {
        double hours = 0;
        const long long keys = walk(path.constData(), first.constData(), last.constData(), &hours);
        if (keys < 0) {
            state.SkipWithError("the C walk failed");
            return;
        }
        benchmark::DoNotOptimize(hours);
        state.counters["keys"] = double(keys);
    }
}

// The ten-year type ranking's floor: the (name, equipment, date, …) covering index in name order.
void BM_C_TypeRankingOnIndex(benchmark::State &state)
{
    measureC(state, kFrom, [](const char *path, const char *from, const char *to, double *hours) {
        return groupedIndexWalk(path, "故障登记表_故障名称_设备编号_日期_时间_次数", "故障名称", from, to, hours);
    });
}

// The equipment rankings' floor: the (equipment, date, …) covering index in equipment order.
void BM_C_EquipmentRankingOnIndex(benchmark::State &state)
{
    measureC(state, kFrom, [](const char *path, const char *from, const char *to, double *hours) {
        return groupedIndexWalk(path, "故障登记表_设备编号_日期_时间_次数", "设备编号", from, to, hours);
    });
}

// The one-year type ranking's floor: the year's range of the date index, summed in a hash table.
void BM_C_TypeRankingOneYear(benchmark::State &state)
{
    measureC(state, QDate(2020, 1, 1), [](const char *path, const char *, const char *, double *hours) {
        return dateRangeAggregate(path, "2020-01-01", "2020-12-31", hours);
    });
}

// ---- Every statistics action, as the window runs it. ----

quorin::statistics::PeriodFilter tenYears(const char *shift = "所有")
{
    return {kFrom, kTo, QString::fromUtf8(shift)};
}

void BM_PeriodListFirstScreen(benchmark::State &state)
{
    if (!ready(state))
        return;
    const auto selection = quorin::statistics::periodRecordsSelection(tenYears());
    for (auto _ : state) {
        quorin::db::LazySqlTableModel model;
        QString message;
        if (!model.setQuery(plant().store->database(), selection, message)) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(model.cellValue(0, 0));
        state.counters["rows"] = model.rowCount();
    }
}

void BM_PeriodListLastScreen(benchmark::State &state)
{
    if (!ready(state))
        return;
    const auto selection = quorin::statistics::periodRecordsSelection(tenYears());
    for (auto _ : state) {
        quorin::db::LazySqlTableModel model;
        QString message;
        if (!model.setQuery(plant().store->database(), selection, message)) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(model.cellValue(model.rowCount() - 1, 0));
    }
}

template <typename Action> void measure(benchmark::State &state, Action action)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        QString message;
        if (!action(plant().store->database(), message)) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
    }
}

void BM_PeriodTotals(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::periodTotals(db, tenYears(), message).has_value();
    });
}

void BM_PeriodTotalsNightShift(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::periodTotals(db, tenYears("夜班"), message).has_value();
    });
}

void BM_FaultTypeRanking(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::faultTypeRanking(db, tenYears(), 20, message).has_value();
    });
}

void BM_FaultTypeRankingNightShift(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::faultTypeRanking(db, tenYears("夜班"), 20, message).has_value();
    });
}

void BM_FaultTypeRankingOneYear(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::faultTypeRanking(db, {QDate(2020, 1, 1), QDate(2020, 12, 31), QStringLiteral("所有")},
                                                    20, message)
            .has_value();
    });
}

// Entering 单机台故障统计: one grouped statement, both orders.
void BM_EquipmentRankings(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::equipmentRanking(db, kFrom, kTo, message).has_value();
    });
}

void BM_EquipmentHistory(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        const auto numbers = quorin::statistics::equipmentNumbers(db, message);
        return numbers && quorin::statistics::equipmentHistory(db, numbers->value(0), kFrom, kTo, message).has_value();
    });
}

void BM_AnnualFigures(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::monthlyFigures(db, QStringLiteral("2020"), QStringLiteral("所有"), message).has_value();
    });
}

void BM_AnnualFiguresNightShift(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::monthlyFigures(db, QStringLiteral("2020"), QStringLiteral("夜班"), message).has_value();
    });
}

void BM_YearList(benchmark::State &state)
{
    measure(state, [](const QSqlDatabase &db, QString &message) {
        return quorin::statistics::yearsWithRecords(db, message).has_value();
    });
}

// ---- The rankings' two plans across period lengths, to set periodReach's switch-over. ----

// Args: plan (0 the date index and a sort, 1 the grouped walk of the whole log), ranking (0 fault
// types, 1 equipment), the period's days ending with the data's last day.
void BM_RankingPlan(benchmark::State &state)
{
    if (!ready(state))
        return;
    using namespace quorin::statistics;
    const PeriodReach reach = state.range(0) ? PeriodReach::Long : PeriodReach::Short;
    const QDate start = kTo.addDays(1 - state.range(2));
    const StatisticsStatement statement = state.range(1)
                                              ? equipmentCountsStatement(start, kTo, reach)
                                              : faultTypeCountsStatement({start, kTo, QStringLiteral("所有")}, reach);
    for (auto _ : state) {
        QString message;
        const auto rows = runQuery(plant().store->database(), statement, message);
        if (!rows) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(rows->recordCount());
    }
    state.counters["share_of_span"] = double(state.range(2)) / double(kFrom.daysTo(kTo) + 1);
}

// ---- 输出至Excel of a period's records: streamed, so memory stays flat however long the period. ----

// Resident memory of this process now, in bytes (Linux).
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// The period of the export benchmarks: Arg years, ending with the data's last day.
quorin::statistics::PeriodFilter exportPeriod(const benchmark::State &state)
{
    return {kTo.addYears(-int(state.range(0))).addDays(1), kTo, QString::fromUtf8(quorin::statistics::kAllShifts)};
}

// Arg: the period's years, ending with the data's last day (1: ~100 000 rows, 10: the million).
// Counters: rows written, the file's size and the growth of resident memory over the run, sampled at
// every whole percent.
void BM_StreamedExport(benchmark::State &state)
{
    if (!ready(state))
        return;
    const quorin::statistics::PeriodFilter filter = exportPeriod(state);
    QString message;
    const auto totals = quorin::statistics::periodTotals(plant().store->database(), filter, message);
    if (!totals) {
        state.SkipWithError(message.toStdString().c_str());
        return;
    }
    const QString path = plant().dir.filePath(QStringLiteral("export.csv"));
    double peakGrowth = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        quorin::CsvFile file(path);
        QString error;
        if (!file.open(error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const auto sample = [&](int) { peakGrowth = std::max(peakGrowth, residentBytes() - before); };
        if (!quorin::statistics::streamPeriodRecords(plant().store->database(), filter, file.writer(), totals->records,
                                                     sample, message)
            || !file.commit(error)) {
            state.SkipWithError((message + error).toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(totals->records);
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["rss_growth_MB"] = peakGrowth / 1e6;
    QFile::remove(path);
}

// ---- The export's floors: the sqlite3 shell's CSV of the same statement, and a C writer. ----

// The export's own statement with its dates written in (our constants, not outside input), for the shell.
QString exportStatementText(const benchmark::State &state)
{
    const quorin::db::BoundStatement statement =
        quorin::statistics::periodRecordsStatement(exportPeriod(state)).in(quorin::db::Engine::SQLite);
    QString text = statement.text;
    for (const QVariant &value : statement.values)
        text.replace(text.indexOf(u'?'), 1, u'\'' + value.toString() + u'\'');
    return text;
}

// `sqlite3 -readonly -csv -header FILE STATEMENT > out.csv`; its CPU time is the child's.
void BM_Sqlite3ShellCsv(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell (apt-get install sqlite3)");
        return;
    }
    const QString path = plant().dir.filePath(QStringLiteral("shell.csv"));
    const QStringList arguments{QStringLiteral("-readonly"), QStringLiteral("-csv"), QStringLiteral("-header"), plant().path,
                                exportStatementText(state)};
    double childSeconds = 0;
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(path);
        const double before = quorin::bench::childCpuSeconds();
        process.start(shell, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
        childSeconds += quorin::bench::childCpuSeconds() - before;
    }
    state.counters["cpu_s"] = benchmark::Counter(childSeconds, benchmark::Counter::kAvgIterations);
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    QFile::remove(path);
}

// The same statement walked through the SQLite C API, every column's text written with stdio, quoted
// where a comma, quote or line break needs it: the least a CSV writer can do.
void BM_C_CsvWriter(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QByteArray path = plant().path.toUtf8();
    const QByteArray out = plant().dir.filePath(QStringLiteral("c.csv")).toUtf8();
    const quorin::db::BoundStatement statement =
        quorin::statistics::periodRecordsStatement(exportPeriod(state)).in(quorin::db::Engine::SQLite);
    const QByteArray sql = statement.text.toUtf8();
    const QByteArray from = statement.values.value(0).toString().toUtf8();
    const QByteArray to = statement.values.value(1).toString().toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_stmt *query = nullptr;
        FILE *file = fopen(out.constData(), "wb");
        if (!file || sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) != SQLITE_OK) {
            state.SkipWithError("the C writer could not start");
            return;
        }
        sqlite3_bind_text(query, 1, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(query, 2, to.constData(), -1, SQLITE_STATIC);
        const int columns = sqlite3_column_count(query);
        fputs("\xEF\xBB\xBF", file);
        for (int c = 0; c < columns; ++c)
            fprintf(file, c ? ",%s" : "%s", sqlite3_column_name(query, c));
        fputs("\r\n", file);
        while (sqlite3_step(query) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    fputc(',', file);
                const char *text = (const char *)sqlite3_column_text(query, c);
                const int length = sqlite3_column_bytes(query, c);
                if (!text)
                    continue;
                if (strpbrk(text, ",\"\r\n")) {
                    fputc('"', file);
                    for (const char *p = text; *p; ++p) {
                        if (*p == '"')
                            fputc('"', file);
                        fputc(*p, file);
                    }
                    fputc('"', file);
                } else {
                    fwrite(text, 1, (size_t)length, file);
                }
            }
            fputs("\r\n", file);
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        fclose(file);
    }
    QFile::remove(QString::fromUtf8(out));
}

BENCHMARK(BM_C_TypeRankingOnIndex)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_C_EquipmentRankingOnIndex)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_C_TypeRankingOneYear)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeriodListFirstScreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeriodListLastScreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeriodTotals)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeriodTotalsNightShift)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FaultTypeRanking)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FaultTypeRankingNightShift)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FaultTypeRankingOneYear)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EquipmentRankings)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EquipmentHistory)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AnnualFigures)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AnnualFiguresNightShift)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_YearList)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RankingPlan)
    ->ArgsProduct({{0, 1}, {0, 1}, {30, 182, 240, 300, 365, 730, 1461, 3653}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);
BENCHMARK(BM_StreamedExport)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sqlite3ShellCsv)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_C_CsvWriter)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);

// The plans the statements got on this file, so that a figure can be read with its plan.
void printQueryPlans()
{
    if (!plant().store)
        return;
    using namespace quorin::statistics;
    const struct {
        const char *name;
        BoundStatement statement;
    } statements[] = {
        {"period list", periodRecordsStatement(tenYears())},
        {"period totals", periodTotalsStatement(tenYears("夜班"))},
        {"type ranking (long)", faultTypeCountsStatement(tenYears(), PeriodReach::Long)},
        {"type ranking (short)", faultTypeCountsStatement(tenYears(), PeriodReach::Short)},
        {"equipment (long)", equipmentCountsStatement(kFrom, kTo, PeriodReach::Long)},
        {"months", monthlyFiguresStatement(2020, QStringLiteral("夜班"))},
    };
    for (const auto &s : statements) {
        QSqlQuery plan(plant().store->database());
        plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + s.statement.text);
        for (const QVariant &value : s.statement.values)
            plan.addBindValue(value);
        if (!plan.exec())
            continue;
        while (plan.next())
            std::fprintf(stderr, "plan of %s: %s\n", s.name, plan.value(3).toString().toUtf8().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    return quorin::bench::runPlantBenchmarks(
        argc, argv,
        {
            {"BM_FaultTypeRanking/min_time:1.000", "BM_C_TypeRankingOnIndex/min_time:1.000"},
            {"BM_EquipmentRankings/min_time:1.000", "BM_C_EquipmentRankingOnIndex/min_time:1.000"},
            {"BM_FaultTypeRankingOneYear/min_time:1.000", "BM_C_TypeRankingOneYear/min_time:1.000"},
            {"BM_StreamedExport/10/iterations:2", "BM_Sqlite3ShellCsv/10/iterations:2"},
            {"BM_StreamedExport/10/iterations:2", "BM_C_CsvWriter/10/iterations:2"},
            {"BM_StreamedExport/1/iterations:2", "BM_Sqlite3ShellCsv/1/iterations:2"},
        },
        printQueryPlans);
}
