// What the recycle bin and the audit log cost: deleting an equipment with 112,000 fault records
// into the bin against the same deletion without it, and entering one record with its audit row
// against the same entry without it. The "without" variants run the statements the program ran
// before the bin and the log existed.
#include "db/DataStore.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"
#include "entry/FaultEntry.h"
#include "masterdata/EquipmentDeletion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "FloorRatio.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using quorin::db::DataStore;

// findEquipmentToDelete and the deletion are both checked against this count: of the 336,000
// generated records, those with i % 3 == 0 are exactly 112,000.
constexpr int kRecordsOfEquipment = 112000;
// The rest of the plant, so that the log's indexes are of a real size.
constexpr int kOtherRecords = 2 * kRecordsOfEquipment;

// A data file with the plant, built once per process and copied for each deletion.
const QString &plantFile()
{
    // Static so that the folder, and with it the file, outlives every benchmark; the lambda runs
    // once, on the first call.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("plant.mdb"));
        QString error;
        auto store = DataStore::open(file, DataStore::OpenMode::CreateIfMissing, error);
        if (!store)
            qFatal("%s", qPrintable(error));
        const QSqlDatabase database = store->database();
        // All the master rows and records go into one transaction, so the 336,000 inserts commit
        // together.
        quorin::db::Transaction transaction(database);
        transaction.begin(error);
        QString message;
        for (int e = 0; e < 50; ++e)
            quorin::db::ExecuteSql(database, QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"),
                                   {QStringLiteral("E%1").arg(e), QStringLiteral("设备%1").arg(e)}, message);
        for (int t = 0; t < 40; ++t)
            quorin::db::ExecuteSql(database, QStringLiteral("insert into 故障字段表 (故障字段) values (?)"),
                                   {QStringLiteral("故障类型%1").arg(t)}, message);
        // Prepared once and, for each row, bound, stepped and reset, so the statement is not
        // parsed again per record.
        quorin::db::RawStatement insert(database, QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                                                 "values (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kRecordsOfEquipment + kOtherRecords; ++i) {
            // Interleaved as entries over years come: every third record is E0's.
            const bool ofE0 = i % 3 == 0;
            // Dates cycle over 5000 days from 2010-01-01; e.g. i = 4 gives 2010-01-05, 白班, E5,
            // 故障类型4, 1.5 hours and a count of 2. Other equipment spreads over E1 to E49, and the
            // 40 fault names match the 40 rows of 故障字段表.
            insert.bind(1, QDate(2010, 1, 1).addDays(i % 5000).toString(Qt::ISODate));
            insert.bind(2, i % 2 ? QStringLiteral("夜班") : QStringLiteral("白班"));
            insert.bind(3, ofE0 ? QStringLiteral("E0") : QStringLiteral("E%1").arg(1 + i % 49));
            insert.bind(4, QStringLiteral("故障类型%1").arg(i % 40));
            insert.bind(5, 0.5 + (i % 40) * 0.25);
            insert.bind(6, qint64(1 + i % 3));
            insert.step();
            insert.reset();
        }
        transaction.commit(error);
        return file;
    }();
    return path;
}

// A fresh copy of the plant for one deletion (not timed).
std::unique_ptr<DataStore> plantCopy(const QTemporaryDir &folder)
{
    // Each call gets its own folder, so the copy never meets an existing file, which QFile::copy
    // would not overwrite.
    const QString copy = folder.filePath(QStringLiteral("data.mdb"));
    QFile::copy(plantFile(), copy);
    QString error;
    return DataStore::open(copy, DataStore::OpenMode::ExistingOnly, error);
}

// Each iteration deletes E0 from an untouched copy; copying, opening and the count check run with
// the timer paused, so only the deletion itself is timed.
void deleteEquipment(benchmark::State &state, bool intoBin)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto store = plantCopy(folder);
        const QSqlDatabase database = store->database();
        const quorin::masterdata::EquipmentToDelete target = quorin::masterdata::findEquipmentToDelete(database, QStringLiteral("E0"));
        // A plant without all of E0's records would time a smaller deletion, so the benchmark is
        // skipped instead.
        if (target.faultRecords != kRecordsOfEquipment) {
            state.SkipWithError("the plant lacks its records");
            return;
        }
        state.ResumeTiming();
        if (intoBin) {
            // The bin path must also report all 112,000 records moved, or the run is skipped.
            const quorin::masterdata::CascadeResult result = quorin::masterdata::deleteEquipment(database, target);
            if (!result.ok || result.faultRecords != kRecordsOfEquipment)
                state.SkipWithError(result.message.toStdString().c_str());
        } else {
            QString message;
            quorin::db::Transaction transaction(database);
            // The && chain stops at the first failure, so commit runs only after both deletions
            // succeed; the equipment row goes by its 序号 and the records by its 设备编号.
            const bool ok = transaction.begin(message)
                && quorin::db::ExecuteSql(database, QStringLiteral("delete from 设备信息表 where 序号 = ?"), {target.id}, message)
                && quorin::db::ExecuteSql(database, QStringLiteral("delete from 故障登记表 where 设备编号 = ?"), {target.key}, message)
                && transaction.commit(message);
            if (!ok)
                state.SkipWithError(message.toStdString().c_str());
        }
        // Closing the store is kept out of the timed part.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// The entry as it was before the log: the same checks and statements, one transaction.
bool enterWithoutAudit(const QSqlDatabase &database, const quorin::entry::FaultEntryInput &input, QString &message)
{
    // Any truthy result from validateFaultEntry ends the entry unsaved.
    if (quorin::entry::validateFaultEntry(input))
        return false;
    const quorin::entry::FaultRecord record = quorin::entry::faultRecordFrom(input);
    // The equipment lookup runs once before the transaction and again inside it, beside the fault
    // type lookup, so the statements match the ones the entry ran.
    if (!quorin::db::ExecuteSql(database, QStringLiteral("select 序号 from 设备信息表 where 设备编号 = ?"), {record.equipment}, message))
        return false;
    quorin::db::Transaction transaction(database);
    return transaction.begin(message)
        && quorin::db::ExecuteSql(database, QStringLiteral("select 序号 from 设备信息表 where 设备编号 = ?"), {record.equipment}, message)
        && quorin::db::ExecuteSql(database, QStringLiteral("select 序号 from 故障字段表 where 故障字段 = ?"), {record.faultName}, message)
        && quorin::db::ExecuteSql(database,
                                  QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) values (?, ?, ?, ?, ?, ?)"),
                                  {record.date.toString(Qt::ISODate), record.shift, record.equipment, record.faultName, record.faultTime,
                                   record.count},
                                  message)
        && transaction.commit(message);
}

// One copy serves every iteration, so each entry adds one more record to the same file, 300 in
// all.
void enterRecords(benchmark::State &state, bool withAudit)
{
    QTemporaryDir folder;
    auto store = plantCopy(folder);
    const QSqlDatabase database = store->database();
    const quorin::entry::FaultEntryInput input{QDate(2024, 5, 1), QStringLiteral("夜班"), QStringLiteral("E3"),
                                               QStringLiteral("故障类型7"), QStringLiteral("1.5"), QStringLiteral("1")};
    for (auto _ : state) {
        QString message;
        // Only SaveOutcome::Saved counts as success on the audit path; message is filled only by
        // the path without it.
        const bool saved = withAudit ? quorin::entry::saveFaultEntry(database, input).outcome == quorin::entry::SaveOutcome::Saved
                                     : enterWithoutAudit(database, input, message);
        if (!saved) {
            state.SkipWithError("the entry failed");
            return;
        }
    }
}

} // namespace

static void BM_DeleteEquipment112kIntoBin(benchmark::State &state)
{
    deleteEquipment(state, true);
}
static void BM_DeleteEquipment112kWithoutBin(benchmark::State &state)
{
    deleteEquipment(state, false);
}
// Three iterations, as each needs a fresh copy of the plant.
BENCHMARK(BM_DeleteEquipment112kWithoutBin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DeleteEquipment112kIntoBin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_EntryWithAuditRow(benchmark::State &state)
{
    enterRecords(state, true);
}
static void BM_EntryWithoutAuditRow(benchmark::State &state)
{
    enterRecords(state, false);
}
BENCHMARK(BM_EntryWithoutAuditRow)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_EntryWithAuditRow)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What the bin and the log add: each action over the same action without them.
    quorin::bench::runWithFloorRatios({{"BM_DeleteEquipment112kIntoBin/iterations:3/real_time",
                                        "BM_DeleteEquipment112kWithoutBin/iterations:3/real_time"},
                                       {"BM_EntryWithAuditRow/iterations:300/real_time",
                                        "BM_EntryWithoutAuditRow/iterations:300/real_time"}});
    benchmark::Shutdown();
    return 0;
}
