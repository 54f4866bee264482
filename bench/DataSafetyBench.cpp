// Time to import a CSV fault log (reading, checking every row, writing in one transaction) and to
// take a checked backup of a large data file.
#include "db/Backup.h"
#include "db/DataStore.h"
#include "entry/LogImport.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray faultLogCsv(int rows, bool gb18030)
{
    QString text = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n");
    text.reserve(rows * 48);
    const QString shifts[] = {QStringLiteral("白班"), QStringLiteral("夜班")};
    for (int i = 0; i < rows; ++i) {
        const QDate date = QDate(2015, 1, 1).addDays(i % 3650);
        text += QStringLiteral("%1年%2月%3日,%4,E%5,故障类型%6,%7,%8\n")
                    .arg(date.year())
                    .arg(date.month())
                    .arg(date.day())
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
// equipment number and fault name is new).
static void BM_ImportWhole(benchmark::State &state)
{
    const QByteArray csv = faultLogCsv(int(state.range(0)), false);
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
BENCHMARK(BM_ImportWhole)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A checked backup (page copy, integrity check, flush, rename) of a file with a million records.
static void BM_Backup(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = emptyStore(dir);
    quorin::db::SampleDataOptions options;
    options.equipmentCount = 500;
    options.faultTypeCount = 200;
    options.recordCount = state.range(0);
    quorin::db::SampleDataSummary summary;
    QString message;
    if (!quorin::db::fillSampleData(store->database(), options, summary, message)) {
        state.SkipWithError(message.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const quorin::db::BackupOutcome outcome =
            quorin::db::backupDataFile(store->filePath(), dir.filePath(QStringLiteral("copy.mdb")));
        if (!outcome.ok)
            state.SkipWithError(outcome.message.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Backup)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
