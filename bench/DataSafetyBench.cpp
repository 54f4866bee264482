// Time to import a CSV fault log (reading, checking every row, writing in one transaction) and to
// take a checked backup of a large data file, each beside the sqlite3 shell doing the same work.
#include "db/Backup.h"
#include "db/DataStore.h"
#include "entry/LogImport.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "FloorRatio.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Dates as the old program wrote them ("2015年1月1日"), or as the data file holds them.
enum class DateStyle { Chinese, Stored };

QByteArray faultLogCsv(int rows, bool gb18030, DateStyle dates = DateStyle::Chinese)
{
    QString text = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n");
    text.reserve(rows * 48);
    const QString shifts[] = {QStringLiteral("白班"), QStringLiteral("夜班")};
    for (int i = 0; i < rows; ++i) {
        const QDate date = QDate(2015, 1, 1).addDays(i % 3650);
        const QString day = dates == DateStyle::Stored
                                ? date.toString(Qt::ISODate)
                                : QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
        text += QStringLiteral("%1,%2,E%3,故障类型%4,%5,%6\n")
                    .arg(day)
                    .arg(shifts[i % 2])
                    .arg(i % 500)
                    .arg(i % 200)
                    .arg(0.5 + (i % 40) * 0.25)
                    .arg(1 + i % 3);
    }
    if (!gb18030)
        return text.toUtf8();
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

std::unique_ptr<quorin::db::DataStore> emptyStore(const QTemporaryDir &dir)
{
    QString error;
    return quorin::db::DataStore::open(dir.filePath(QStringLiteral("data.mdb")),
                                       quorin::db::DataStore::OpenMode::CreateIfMissing, error);
}

} // namespace

static void BM_ImportParse(benchmark::State &state)
{
    const QByteArray csv = faultLogCsv(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        const quorin::entry::ImportPlan plan = quorin::entry::parseFaultLog(csv);
        if (plan.rowCount != state.range(0))
            state.SkipWithError("rows refused");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportParse)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// Reading, checking and writing: what `quorin-cli import` does, into an empty register (every
// equipment number and fault name is new). Second argument: 1 for stored dates, as the floor reads.
static void BM_ImportWhole(benchmark::State &state)
{
    const QByteArray csv = faultLogCsv(int(state.range(0)), false, state.range(1) ? DateStyle::Stored : DateStyle::Chinese);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = emptyStore(dir);
        state.ResumeTiming();
        const quorin::entry::ImportPlan plan = quorin::entry::parseFaultLog(csv);
        const quorin::entry::ImportResult result =
            quorin::entry::writeImport(store->database(), plan, quorin::entry::UnregisteredEquipment::Add);
        if (!result.ok || result.recordsWritten != state.range(0))
            state.SkipWithError(result.message.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportWhole)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// Its floor: the sqlite3 shell reading the same rows (stored dates: it converts none) into a staging
// table and inserting them into the same empty data file's log, its indexes and checks, in one
// statement. It checks no row and registers no equipment, so the ratio shows what those cost.
static void BM_Sqlite3ShellImport(benchmark::State &state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell (apt-get install sqlite3)");
        return;
    }
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("log.csv"));
    QFile csvFile(csvPath);
    if (!csvFile.open(QIODevice::WriteOnly) || csvFile.write(faultLogCsv(int(state.range(0)), false, DateStyle::Stored)) < 0) {
        state.SkipWithError("the CSV could not be written");
        return;
    }
    csvFile.close();
    const QByteArray script = QStringLiteral(".bail on\n"
                                             "CREATE TEMP TABLE staged(日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数);\n"
                                             ".import --csv --skip 1 '%1' staged\n"
                                             "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                             "SELECT * FROM staged;\n"
                                             "SELECT count(*) FROM 故障登记表;\n")
                                  .arg(csvPath)
                                  .toUtf8();
    double childSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        const QString file = target.filePath(QStringLiteral("data.mdb"));
        {
            QString error;
            if (!quorin::db::DataStore::open(file, quorin::db::DataStore::OpenMode::CreateIfMissing, error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
        }
        state.ResumeTiming();
        const double before = quorin::bench::childCpuSeconds();
        QProcess import;
        import.start(shell, {file});
        import.write(script);
        import.closeWriteChannel();
        import.waitForFinished(-1);
        childSeconds += quorin::bench::childCpuSeconds() - before;
        if (import.exitCode() != 0 || import.readAllStandardOutput().trimmed() != QByteArray::number(state.range(0))) {
            state.SkipWithError(("the sqlite3 shell's import failed: " + import.readAllStandardError()).constData());
            return;
        }
    }
    state.counters["cpu_s"] = benchmark::Counter(childSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Sqlite3ShellImport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The file both backups below copy: a million records, made once.
struct BackupSource {
    QTemporaryDir dir;
    std::unique_ptr<quorin::db::DataStore> store = emptyStore(dir);
    QString error;
    explicit BackupSource(qint64 records)
    {
        quorin::db::SampleDataOptions options;
        options.equipmentCount = 500;
        options.faultTypeCount = 200;
        options.recordCount = records;
        quorin::db::SampleDataSummary summary;
        if (!store || !quorin::db::fillSampleData(store->database(), options, summary, error))
            store.reset();
    }
};

BackupSource &backupSource(qint64 records)
{
    static BackupSource source(records);
    return source;
}

// A checked backup (page copy, integrity check, flush, rename) of a file with a million records.
static void BM_Backup(benchmark::State &state)
{
    BackupSource &source = backupSource(state.range(0));
    if (!source.store) {
        state.SkipWithError(source.error.toStdString().c_str());
        return;
    }
    auto &store = source.store;
    QTemporaryDir dir;
    for (auto _ : state) {
        const quorin::db::BackupOutcome outcome =
            quorin::db::backupDataFile(store->filePath(), dir.filePath(QStringLiteral("copy.mdb")));
        if (!outcome.ok)
            state.SkipWithError(outcome.message.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Backup)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Its floor: the sqlite3 shell doing the same work, an online backup of the file and the full
// integrity check of the copy (`sqlite3 FILE ".backup COPY"`, `sqlite3 COPY "PRAGMA integrity_check"`).
static void BM_Sqlite3ShellBackup(benchmark::State &state)
{
    BackupSource &source = backupSource(state.range(0));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!source.store || shell.isEmpty()) {
        state.SkipWithError(shell.isEmpty() ? "no sqlite3 shell (apt-get install sqlite3)" : "no source file");
        return;
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("shell-copy.mdb"));
    double childSeconds = 0;
    for (auto _ : state) {
        QFile::remove(copy);
        const double before = quorin::bench::childCpuSeconds();
        const int copied = QProcess::execute(shell, {source.store->filePath(), QStringLiteral(".backup '%1'").arg(copy)});
        QProcess check;
        check.start(shell, {copy, QStringLiteral("PRAGMA integrity_check")});
        check.waitForFinished(-1);
        childSeconds += quorin::bench::childCpuSeconds() - before;
        if (copied != 0 || check.readAllStandardOutput().trimmed() != "ok") {
            state.SkipWithError("the sqlite3 shell's backup failed");
            return;
        }
    }
    state.counters["cpu_s"] = benchmark::Counter(childSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Sqlite3ShellBackup)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorin::bench::runWithFloorRatios(
        {{"BM_ImportWhole/100000/1/iterations:3", "BM_Sqlite3ShellImport/100000/iterations:3"},
         {"BM_Backup/1000000/iterations:2", "BM_Sqlite3ShellBackup/1000000/iterations:2"}});
    benchmark::Shutdown();
    return 0;
}
