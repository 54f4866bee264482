// The due list over the large plant (a million fault records) with 200,000 work records: the three
// reads (register, the look-back window's records, the work), the lives and the fits per fault type,
// and the rows. The goal is at most one second. The work records are added to the plant once, spread
// over its pairs and its last three years (a fifth replacements or repairs, the rest inspections).
// Its floor: a C program reading the same rows (the window's records on the same covering index, the
// work, the register) through the SQLite C API and touching every value; the ratio is printed, and
// the median ratio of the two run in turns (BM_DueListPairedWithCRead's counter "ratio").
#include "SamplePlant.h"
#include "db/RawStatement.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"
#include "inspection/DueInspections.h"


#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr qint64 kWorkRecords = 200000;

bool addWork(QString &error)
{
    const QSqlDatabase database = quorin::bench::samplePlant().store->database();
    quorin::db::RawStatement count(database, QStringLiteral("SELECT count(*) FROM 维修作业表"));
    if (count.step() == quorin::db::RawStatement::Step::Row && count.integer(0) >= kWorkRecords)
        return true;
    const auto &lists = quorin::bench::samplePlant().lists;
    quorin::db::Transaction transaction(database);
    if (!transaction.begin(error))
        return false;
    quorin::db::RawStatement insert(database, QStringLiteral("INSERT INTO 维修作业表 (日期, 设备编号, 故障名称, 作业, 结果) "
                                                             "VALUES (?, ?, ?, ?, ?)"));
    std::mt19937_64 random(11);
    const qint64 days = quorin::bench::kPlantTo.addYears(-3).daysTo(quorin::bench::kPlantTo);
    const QStringList actions = {QStringLiteral("点检"), QStringLiteral("点检"), QStringLiteral("点检"), QStringLiteral("点检"),
                                 QStringLiteral("预防更换")};
    for (qint64 i = 0; i < kWorkRecords; ++i) {
        const QString action = actions[int(random() % actions.size())];
        insert.reset();
        insert.bind(1, quorin::dateText(quorin::bench::kPlantTo.addDays(-qint64(random() % quint64(days)))));
        insert.bind(2, lists.equipmentNumbers[int(random() % lists.equipmentNumbers.size())]);
        insert.bind(3, lists.faultTypes[int(random() % lists.faultTypes.size())]);
        insert.bind(4, action);
        insert.bind(5, action == QLatin1String("点检") ? QStringLiteral("正常") : QStringLiteral("已处理"));
        if (insert.step() != quorin::db::RawStatement::Step::Done) {
            error = insert.errorMessage();
            return false;
        }
    }
    return transaction.commit(error);
}

// What each benchmark below reads: the plant with its work, the list's parameters and the window's
// bounds as the C read binds them.
struct DueBench {
    quorin::bench::SamplePlant *plant = nullptr;
    quorin::inspection::DueParameters parameters;
    QByteArray path, from, to;
};

std::optional<DueBench> prepare(benchmark::State &state)
{
    auto &plant = quorin::bench::samplePlant();
    QString error;
    if (!plant.store || !addWork(error)) {
        state.SkipWithError((plant.store ? error : plant.error).toStdString().c_str());
        return std::nullopt;
    }
    DueBench bench{&plant, quorin::inspection::defaultDueParameters(quorin::bench::kPlantTo), plant.path.toUtf8(), {}, {}};
    bench.from = quorin::dateText(bench.parameters.lookBackStart()).toUtf8();
    bench.to = quorin::dateText(bench.parameters.today).toUtf8();
    return bench;
}

void BM_DueListWholePlant(benchmark::State &state)
{
    const std::optional<DueBench> bench = prepare(state);
    if (!bench)
        return;
    for (auto _ : state) {
        const auto result = quorin::inspection::findDueInspections(bench->plant->store->database(), bench->parameters);
        if (!result.ok) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        state.counters["rows"] = double(result.rows.size());
        state.counters["pairs"] = double(result.pairs);
    }
}

// Reads every row of a statement, touching each column's bytes; the rows, or -1 on failure.
long long readAll(sqlite3 *db, const char *sql, const char *from, const char *to, unsigned long *touched)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    if (from) {
        sqlite3_bind_text(statement, 1, from, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, to, -1, SQLITE_STATIC);
    }
    long long rows = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char *text = sqlite3_column_text(statement, c);
            *touched += text ? text[0] + (unsigned long)sqlite3_column_bytes(statement, c) : 0;
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

// The floor's reads on a connection of its own; the records read, or -1 on failure.
long long cRead(const QByteArray &path, const QByteArray &from, const QByteArray &to)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    unsigned long touched = 0;
    const long long records = readAll(db,
                                      "SELECT 设备编号, 故障名称, 日期 FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? "
                                      "ORDER BY 日期, 序号",
                                      from.constData(), to.constData(), &touched);
    const long long work = readAll(db, "SELECT 设备编号, 故障名称, 日期, 作业, 结果 FROM 维修作业表", nullptr, nullptr, &touched);
    const long long equipment = readAll(db, "SELECT 设备编号, 设备名称, 型号, 位置 FROM 设备信息表", nullptr, nullptr, &touched);
    sqlite3_close(db);
    benchmark::DoNotOptimize(touched);
    return work < 0 || equipment < 0 ? -1 : records;
}

void BM_C_DueListRead(benchmark::State &state)
{
    const std::optional<DueBench> bench = prepare(state);
    if (!bench)
        return;
    for (auto _ : state) {
        const long long records = cRead(bench->path, bench->from, bench->to);
        if (records < 0) {
            state.SkipWithError("the C read failed");
            return;
        }
        state.counters["records"] = double(records);
    }
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The two in turns, each iteration one of each: the median of the pairs' CPU ratios, which a
// neighbour's load shifts less than two separate runs.
void BM_DueListPairedWithCRead(benchmark::State &state)
{
    const std::optional<DueBench> bench = prepare(state);
    if (!bench)
        return;
    std::vector<double> ratios, actions, floors;
    for (auto _ : state) {
        const double start = threadCpuMs();
        const auto result = quorin::inspection::findDueInspections(bench->plant->store->database(), bench->parameters);
        const double between = threadCpuMs();
        const long long records = cRead(bench->path, bench->from, bench->to);
        const double end = threadCpuMs();
        if (!result.ok || records < 0) {
            state.SkipWithError("a read failed");
            return;
        }
        actions.push_back(between - start);
        floors.push_back(end - between);
        ratios.push_back(actions.back() / floors.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["due_ms"] = median(actions);
    state.counters["floor_ms"] = median(floors);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_max"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
}

BENCHMARK(BM_DueListWholePlant)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_C_DueListRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DueListPairedWithCRead)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    return quorin::bench::runPlantBenchmarks(
        argc, argv, {{"BM_DueListWholePlant/min_time:2.000", "BM_C_DueListRead/min_time:2.000"}});
}
