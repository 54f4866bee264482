// Time to fill a data file with sample records (one transaction, prepared statements), against a
// C program inserting as many rows of the same shape through one prepared statement in one
// transaction: the floor of a bulk insert.
#include "db/DataStore.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "FloorRatio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

static void BM_FillSampleData(benchmark::State &state)
{
    for (auto _ : state) {
        // Making the folder, opening the store and setting the options are kept out of the time;
        // only fillSampleData is measured, on a new empty file each iteration.
        state.PauseTiming();
        QTemporaryDir dir;
        QString error;
        auto store = quorin::db::DataStore::open(dir.filePath(QStringLiteral("bench.mdb")),
                                                  quorin::db::DataStore::OpenMode::CreateIfMissing, error);
        quorin::db::SampleDataOptions options;
        // The same 500 equipment and 200 types as the C floor's A000–A499 and T000–T199; the row
        // count is the benchmark's argument.
        options.equipmentCount = 500;
        options.faultTypeCount = 200;
        options.recordCount = state.range(0);
        quorin::db::SampleDataSummary summary;
        QString message;
        state.ResumeTiming();
        if (!quorin::db::fillSampleData(store->database(), options, summary, message))
            state.SkipWithError(message.toStdString().c_str());
    }
    // Items are rows: with Iterations(1) this is just the argument, 100000 or 1000000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillSampleData)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same number of rows into a file with the same schema (made by the program, so the indexes
// are the same), as the sample is written: the fault log's indexes dropped, the rows inserted in
// date order, each bound from small tables of texts in C, the indexes made again.
static void BM_C_InsertRows(benchmark::State &state)
{
    static const char *const shifts[] = {"白班", "中班", "夜班"};
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QString error;
        const QString file = dir.filePath(QStringLiteral("floor.mdb"));
        // The program's own open makes the schema and indexes; reset closes it at once so sqlite3
        // opens the file alone, and this setup is not timed.
        quorin::db::DataStore::open(file, quorin::db::DataStore::OpenMode::CreateIfMissing, error).reset();
        const QByteArray path = file.toUtf8();
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_stmt *insert = nullptr;
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db,
                                  "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                  "VALUES (?, ?, ?, ?, ?, ?)",
                                  -1, &insert, nullptr) != SQLITE_OK) {
            // sqlite3_close accepts a null handle, so this holds whichever step failed.
            sqlite3_close(db);
            state.SkipWithError("the C insert could not start");
            return;
        }
        // A negative cache size is in KiB: 262144 KiB is a 256 MiB page cache.
        sqlite3_exec(db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
        std::vector<std::string> indexes;
        sqlite3_stmt *ddl = nullptr;
        // Only indexes with SQL text: those made by UNIQUE or PRIMARY KEY have none and cannot be
        // dropped; the texts are kept to make each index again after the rows.
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = '故障登记表' "
                               "AND sql IS NOT NULL", -1, &ddl, nullptr);
        std::vector<std::string> names;
        while (sqlite3_step(ddl) == SQLITE_ROW) {
            names.emplace_back((const char *)sqlite3_column_text(ddl, 0));
            indexes.emplace_back((const char *)sqlite3_column_text(ddl, 1));
        }
        sqlite3_finalize(ddl);
        for (const std::string &name : names)
            sqlite3_exec(db, ("DROP INDEX \"" + name + "\"").c_str(), nullptr, nullptr, nullptr);
        unsigned long long seed = 7;
        char date[32], equipment[16], type[16];
        for (long long i = 0; i < state.range(0); ++i) {
            // A linear congruential step wrapping at 2^64 from seed 7, so every run inserts the
            // same rows; r keeps the top 31 bits.
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const unsigned r = (unsigned)(seed >> 33);
            // Days spread evenly over 0–3599: with 100000 rows, row 50000 is day 1800, year 2020,
            // month 1, day 1. The day of the month is day % 30 % 28 + 1, so 1 to 28, always a real
            // date.
            const long long day = i * 3600 / state.range(0); // in date order over ten years of 360 days
            snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + (int)(day / 360), 1 + (int)(day % 360 / 30),
                     1 + (int)(day % 30 % 28));
            snprintf(equipment, sizeof equipment, "A%03u", r % 500);
            snprintf(type, sizeof type, "T%03u", (r >> 9) % 200);
            // SQLITE_STATIC does not copy: the buffers are only rewritten for the next row, after
            // this row's step.
            sqlite3_bind_text(insert, 1, date, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, shifts[r % 3], -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, equipment, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, type, -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 5, (double)(r % 100) / 10.0);
            sqlite3_bind_int64(insert, 6, 1 + (r % 3));
            if (sqlite3_step(insert) != SQLITE_DONE) {
                // A failed row stops the inserts but still finalizes, rebuilds the indexes and
                // commits below.
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // The indexes are made again inside the timed transaction, as the sample fill does.
        for (const std::string &index : indexes)
            sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_C_InsertRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each pair divides the program's fill by the C floor of the same row count; the names carry
    // the /iterations:1 suffix the registrations give.
    quorin::bench::runWithFloorRatios(
        {{"BM_FillSampleData/100000/iterations:1", "BM_C_InsertRows/100000/iterations:1"},
         {"BM_FillSampleData/1000000/iterations:1", "BM_C_InsertRows/1000000/iterations:1"}});
    benchmark::Shutdown();
    return 0;
}
