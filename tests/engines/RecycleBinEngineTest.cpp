/*
 * Checks, once per engine, that each deleting action of the program moves exactly the rows it
 * removes into the recycle bin under one batch and writes one audit row. Restoring that batch must
 * give every table back identical, down to value types and 序号. Further tests cover a refused
 * restore, rollback when the engine fails mid-work, the audit row being tied to its change,
 * purging batches past their kept days, and the adding of the bin tables at opening. Plant builds
 * the same small data set for each test, snapshot and dump turn tables into typed text for exact
 * comparison, and kActions lists the deletions the first test loops over. Two SQLite-only tests
 * follow: a backup restore keeps the live log, and the start-up checks purge old batches from
 * another thread.
 */
#include "db/AuditLog.h"
#include "db/Backup.h"
#include "db/StartupChecks.h"
#include "db/DataStore.h"
#include "db/HistorySchema.h"
#include "db/ImportBatches.h"
#include "db/RecycleBin.h"
#include "db/SqlExecutor.h"
#include "entry/FaultEntry.h"
#include "entry/LogImport.h"
#include "inspection/WorkRecords.h"
#include "masterdata/EquipmentDeletion.h"
#include "masterdata/FaultDeletion.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>
#include <thread>

namespace quorin {
namespace {

using db::Engine;
using test::TestDatabase;

// The tables a snapshot covers; the first test checks every deletion and restore against all four.
const QStringList kDataTables = {QStringLiteral("设备信息表"), QStringLiteral("故障字段表"), QStringLiteral("故障登记表"),
                                 QStringLiteral("维修作业表")};

// A table's rows as exact text: each value with its type, so that 1.5 and "1.5" or a changed 序号
// tell apart.
QStringList dump(const QSqlDatabase &database, const QString &statement, const QVariantList &values = {})
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(database, statement, values, message);
    // EXPECT rather than ASSERT because gtest's ASSERT needs a void function; on failure an empty
    // list is returned.
    EXPECT_TRUE(outcome.records) << statement.toStdString() << ": " << message.toStdString();
    QStringList rows;
    if (!outcome.records)
        return rows;
    // A null is written as the word NULL, so it differs from an empty string, which would be
    // "QString:".
    for (const QVariantList &row : outcome.records->rows()) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("NULL")
                                     : QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString()));
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList dumpTable(const QSqlDatabase &database, const QString &table)
{
    // Selecting every column, 序号 included, means a restore that renumbered rows would not compare
    // equal.
    return dump(database, QStringLiteral("select * from %1 order by 序号").arg(table));
}

QStringList binRows(const QSqlDatabase &database, const QString &table, qint64 batch)
{
    // The bin table's name and column list come from binnedTable, so bin rows dump in the same
    // shape as dumpTable's rows. The first test then compares them directly with the rows that
    // left the live table.
    const db::BinnedTable &binned = db::binnedTable(table);
    return dump(database,
                QStringLiteral("select %1 from %2 where 删除批次 = ? order by 序号").arg(QString::fromUtf8(binned.columns), QString::fromUtf8(binned.binTable)),
                {batch});
}

qint64 number(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {})
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(database, sql, values, message);
    EXPECT_TRUE(outcome.records) << sql.toStdString() << ": " << message.toStdString();
    // Gives -1 when the query failed; otherwise the first column of the first row.
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}

bool execute(const QSqlDatabase &database, const QString &sql)
{
    // Runs raw statements such as trigger and function definitions, which take no bound values.
    QSqlQuery query(database);
    const bool ok = query.exec(sql);
    EXPECT_TRUE(ok) << sql.toStdString();
    return ok;
}

// A plant with a little of everything: two letter cases of one number, a quote in a name, a record
// without shift, same-day records.
struct Plant {
    // Sets up 2 equipment, 2 fault types, 4 fault records and 1 work record. firstRecord is the 序号
    // of the first record, and the tests reach later records as firstRecord + 1 and + 3.
    explicit Plant(Engine engine) : fixture(engine)
    {
        fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
        fixture.addEquipment(QStringLiteral("B002"), QStringLiteral("O'Neil 车床"));
        motor = fixture.addFaultType(QStringLiteral("电机过热"));
        fixture.addFaultType(QStringLiteral("漏油"));
        firstRecord = fixture.addRecord(QDate(2024, 5, 1), QStringLiteral("A001"), QStringLiteral("电机过热"), 2.5, 1, QStringLiteral("夜班"));
        // Lower-case "a001" counts as A001, so deleting A001 takes this record too.
        fixture.addRecord(QDate(2024, 5, 1), QStringLiteral("a001"), QStringLiteral("漏油"), 0.1, 3);
        fixture.addRecord(QDate(2024, 5, 2), QStringLiteral("B002"), QStringLiteral("电机过热"), 1.25, 2);
        fixture.addRecord(QDate(2024, 6, 30), QStringLiteral("B002"), QStringLiteral("漏油"), 7);
        QString message;
        // firstRecord + 3 is the 2024-06-30 record; its shift becomes NULL to cover a record
        // without a shift.
        EXPECT_TRUE(db::ExecuteSql(fixture.database(), QStringLiteral("update 故障登记表 set 班次 = null where 序号 = ?"),
                                   {firstRecord + 3}, message))
            << message.toStdString();
        // Fills the detail columns of A001, so the deleted and restored equipment row carries a
        // value in every column.
        EXPECT_TRUE(db::ExecuteSql(fixture.database(), QStringLiteral("update 设备信息表 set 型号 = ?, 位置 = ?, 投用日期 = ? where 设备编号 = ?"),
                                   {QStringLiteral("JB23-63"), QStringLiteral("一车间"), QStringLiteral("2019-03-01"), QStringLiteral("A001")},
                                   message))
            << message.toStdString();
        // The remark is bound as a typed null string, so the row holds NULL there.
        EXPECT_TRUE(db::ExecuteSql(fixture.database(),
                                   QStringLiteral("insert into 维修作业表 (日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注) values (?, ?, ?, ?, ?, ?, ?)"),
                                   {QStringLiteral("2024-05-03"), QStringLiteral("A001"), QStringLiteral("电机过热"), QStringLiteral("修复"),
                                    QStringLiteral("已处理"), QStringLiteral("王工"), QVariant(QMetaType(QMetaType::QString))},
                                   message))
            << message.toStdString();
    }
    // Holds one typed-text list per table in kDataTables, keyed by table name; two snapshots are
    // equal only if every row and value matches.
    QMap<QString, QStringList> snapshot() const
    {
        QMap<QString, QStringList> tables;
        for (const QString &table : kDataTables)
            tables.insert(table, dumpTable(fixture.database(), table));
        return tables;
    }
    TestDatabase fixture;
    // 序号 of the 电机过热 fault type, which the fault-type deletion action removes.
    qint64 motor = 0;
    qint64 firstRecord = 0;
};

// One deleting action of the program: what it gives back is the bin batch that holds its rows.
// `prepare` makes what it deletes when the plant lacks it (an import to undo).
struct DeletingAction {
    const char *name;
    const char *operation; // as the audit log names it
    // Runs the deletion and returns the bin batch id, which the test requires to be positive.
    std::function<qint64(Plant &)> run;
    // Left null for actions that delete rows the plant already has.
    std::function<void(Plant &)> prepare = nullptr;
};

void importJuly(Plant &plant)
{
    // Two rows are imported. The second names the unregistered C003 and a new fault name, and
    // UnregisteredEquipment::Add lets it be written, so recordsWritten is 2.
    const QByteArray csv = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n"
                                          "2024-07-01,白班,A001,电机过热,1,1\n2024-07-02,夜班,C003,新故障,2,1\n")
                               .toUtf8();
    const entry::ImportResult imported =
        entry::writeImport(plant.fixture.database(), entry::parseFaultLog(csv), entry::UnregisteredEquipment::Add, QStringLiteral("七月.csv"));
    EXPECT_TRUE(imported.ok) << imported.message.toStdString();
    EXPECT_EQ(imported.recordsWritten, 2);
}

qint64 undoLatestImport(Plant &plant)
{
    QString message;
    const auto imports = db::listImportBatches(plant.fixture.database(), message);
    // The plant has no import until importJuly runs, so exactly one batch with both its records
    // remaining is expected.
    EXPECT_TRUE(imports && imports->size() == 1) << message.toStdString();
    if (!imports || imports->isEmpty())
        return 0;
    EXPECT_EQ(imports->first().source, QStringLiteral("七月.csv"));
    EXPECT_EQ(imports->first().records, 2);
    EXPECT_EQ(imports->first().remaining, 2);
    // Undoing moves the import's records to the bin; the returned binBatch is the batch the first
    // test inspects.
    const db::UndoImportResult undone = db::undoImport(plant.fixture.database(), imports->first().id);
    EXPECT_EQ(undone.outcome, db::UndoImportOutcome::Undone) << undone.message.toStdString();
    EXPECT_EQ(undone.records, 2);
    // Taken back once: a second undo finds nothing of it left.
    EXPECT_EQ(db::undoImport(plant.fixture.database(), imports->first().id).outcome, db::UndoImportOutcome::NothingLeft);
    return undone.binBatch;
}

const DeletingAction kActions[] = {
    {"one record", db::audit::kDeleteRecord,
     [](Plant &p) {
         const masterdata::RecordDeletionResult r = masterdata::deleteFaultRecord(p.fixture.database(), p.firstRecord);
         // The message names the record's date, shift, number and fault name.
         EXPECT_EQ(r.message, QStringLiteral("已删除：2024-05-01 夜班 A001 电机过热（可在回收站恢复）"));
         return r.binBatch;
     }},
    {"equipment with its records", db::audit::kDeleteEquipment,
     [](Plant &p) {
         const auto target = masterdata::findEquipmentToDelete(p.fixture.database(), QStringLiteral("a001"));
         const masterdata::CascadeResult r = masterdata::deleteEquipment(p.fixture.database(), target);
         // Both the "A001" and the "a001" records go with the equipment.
         EXPECT_EQ(r.faultRecords, 2);
         return r.binBatch;
     }},
    {"fault type with its records", db::audit::kDeleteFaultType,
     [](Plant &p) {
         const auto target = masterdata::findFaultTypeToDelete(p.fixture.database(), p.motor);
         return masterdata::deleteFaultType(p.fixture.database(), target).binBatch;
     }},
    {"all fault types", db::audit::kDeleteAllFaultTypes,
     [](Plant &p) { return masterdata::deleteAllFaultTypes(p.fixture.database()).binBatch; }},
    {"all fault records", db::audit::kDeleteAllRecords,
     [](Plant &p) { return masterdata::deleteAllFaultRecords(p.fixture.database()).binBatch; }},
    {"an import undone", db::audit::kUndoImport, undoLatestImport, importJuly},
    {"a work record", db::audit::kDeleteWork,
     [](Plant &p) {
         QString message;
         // deleteWorkRecord returns no batch id, so the newest work record is deleted and the
         // newest bin batch is taken as its batch.
         const qint64 id = number(p.fixture.database(), QStringLiteral("select max(序号) from 维修作业表"));
         EXPECT_TRUE(inspection::deleteWorkRecord(p.fixture.database(), id, message)) << message.toStdString();
         return number(p.fixture.database(), QStringLiteral("select max(批次) from 回收站批次表"));
     }},
};

class RecycleBinEngineTest : public ::testing::TestWithParam<Engine> {};

TEST_P(RecycleBinEngineTest, EveryDeletionMovesExactlyItsRowsAndARestoreGivesTheTablesBackByteForByte)
{
    // A fresh Plant for each action keeps actions from seeing each other's deletions.
    for (const DeletingAction &action : kActions) {
        SCOPED_TRACE(action.name);
        Plant plant(GetParam());
        const QSqlDatabase database = plant.fixture.database();
        if (action.prepare)
            action.prepare(plant);
        // Taken after prepare, so rows an import added count among the rows the action removes.
        const QMap<QString, QStringList> before = plant.snapshot();
        const qint64 batch = action.run(plant);
        ASSERT_GT(batch, 0);
        const QMap<QString, QStringList> after = plant.snapshot();
        qint64 moved = 0;
        // A row counts as gone when its typed text is absent after the action, and the batch's bin
        // rows must equal those rows in 序号 order. For "one record" that is a single 故障登记表 row, so
        // moved ends at 1.
        for (const QString &table : kDataTables) {
            QStringList gone;
            for (const QString &row : before[table])
                if (!after[table].contains(row))
                    gone << row;
            EXPECT_EQ(binRows(database, table, batch), gone) << table.toStdString();
            moved += gone.size();
        }
        EXPECT_GT(moved, 0);
        // The batch's 行数 must equal the total moved across all four tables.
        EXPECT_EQ(number(database, QStringLiteral("select 行数 from 回收站批次表 where 批次 = ?"), {batch}), moved);
        // Exactly one audit row names this action's operation with the same row count.
        EXPECT_EQ(number(database, QStringLiteral("select count(*) from 操作日志 where 操作 = ? and 行数 = ?"),
                         {QString::fromUtf8(action.operation), moved}),
                  1);

        // The restore must give back every moved row and make the snapshot equal to the one before
        // the action. It must also leave no bin rows, no batch, and exactly one restore audit row.
        const db::BinRestoreResult restored = db::restoreBinBatch(database, batch);
        ASSERT_EQ(restored.outcome, db::BinRestoreOutcome::Restored) << restored.message.toStdString();
        EXPECT_EQ(restored.rows, moved);
        EXPECT_EQ(plant.snapshot(), before);
        for (const QString &table : kDataTables)
            EXPECT_TRUE(binRows(database, table, batch).isEmpty());
        EXPECT_EQ(number(database, QStringLiteral("select count(*) from 回收站批次表")), 0);
        EXPECT_EQ(number(database, QStringLiteral("select count(*) from 操作日志 where 操作 = ?"), {QString::fromUtf8(db::audit::kBinRestore)}), 1);
    }
}

TEST_P(RecycleBinEngineTest, ARestoreIsRefusedWhenANumberWasRegisteredAgain)
{
    Plant plant(GetParam());
    const QSqlDatabase database = plant.fixture.database();
    const auto target = masterdata::findEquipmentToDelete(database, QStringLiteral("A001"));
    const masterdata::CascadeResult deleted = masterdata::deleteEquipment(database, target);
    ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
    // a001 is the deleted A001 in another letter case, so restoring the batch would clash with it;
    // again holds the new row's 序号 used in the expected message.
    const qint64 again = plant.fixture.addEquipment(QStringLiteral("a001"), QStringLiteral("新冲床"));
    const QMap<QString, QStringList> before = plant.snapshot();

    // Refused: tables, bin rows and log are all left as they were, and the batch still holds
    // A001's 2 records.
    const db::BinRestoreResult refused = db::restoreBinBatch(database, deleted.binBatch);
    EXPECT_EQ(refused.outcome, db::BinRestoreOutcome::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("设备编号 A001 已重新登记（现序号 %1），不能恢复批次 %2：请先删除或改用其他编号")
                                   .arg(again)
                                   .arg(deleted.binBatch));
    EXPECT_EQ(plant.snapshot(), before);
    EXPECT_EQ(binRows(database, QStringLiteral("故障登记表"), deleted.binBatch).size(), 2);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 操作日志 where 操作 = ?"), {QString::fromUtf8(db::audit::kBinRestore)}), 0);

    // A batch id that was never made reports NotFound.
    const db::BinRestoreResult missing = db::restoreBinBatch(database, deleted.binBatch + 100);
    EXPECT_EQ(missing.outcome, db::BinRestoreOutcome::NotFound);
}

// A failure made by the engine itself: a trigger that refuses the statement, as a full disk or a
// broken connection would in the middle of the work.
void refuseStatement(const TestDatabase &fixture, const QString &table, const QString &event)
{
    // SQLite raises from the trigger body itself, while PostgreSQL needs a plpgsql function that
    // the row-level trigger calls. Both abort the statement with the text 'injected'.
    if (fixture.engine() == Engine::SQLite) {
        execute(fixture.database(), QStringLiteral("create trigger injected before %1 on %2 begin select raise(abort, 'injected'); end")
                                        .arg(event, table));
        return;
    }
    execute(fixture.database(), QStringLiteral("create function injected() returns trigger language plpgsql as "
                                               "$$ begin raise exception 'injected'; end $$"));
    execute(fixture.database(), QStringLiteral("create trigger injected before %1 on %2 for each row execute function injected()")
                                    .arg(event, table));
}

TEST_P(RecycleBinEngineTest, AFailureInTheMiddleLeavesNeitherTheDeletionNorTheBinRows)
{
    Plant plant(GetParam());
    const QSqlDatabase database = plant.fixture.database();
    // The equipment row and the records' bin copies are written before the records' delete fails.
    refuseStatement(plant.fixture, QStringLiteral("故障登记表"), QStringLiteral("delete"));
    // Taken after the trigger exists, since creating it adds no rows to the data tables.
    const QMap<QString, QStringList> before = plant.snapshot();
    const auto target = masterdata::findEquipmentToDelete(database, QStringLiteral("A001"));
    // The delete fails partway through, after earlier writes of the same call; the engine's error
    // text reaches the result message.
    const masterdata::CascadeResult result = masterdata::deleteEquipment(database, target);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("injected"))) << result.message.toStdString();
    // Tables are unchanged and every history table is empty, so the bin copies written before the
    // failure were rolled back with the rest.
    EXPECT_EQ(plant.snapshot(), before);
    for (const QString &table : db::historyTableNames())
        EXPECT_EQ(number(database, QStringLiteral("select count(*) from %1").arg(table)), 0) << table.toStdString();
}

TEST_P(RecycleBinEngineTest, TheAuditRowIsWrittenWithItsChangeAndNeverWithout)
{
    Plant plant(GetParam());
    const QSqlDatabase database = plant.fixture.database();
    const entry::FaultEntryInput input{QDate(2024, 8, 1), QStringLiteral("白班"), QStringLiteral("A001"),
                                       QStringLiteral("新故障"), QStringLiteral("1.5"), QStringLiteral("2")};
    // A new fault name, so the audit description also names the new type.
    const entry::SaveResult saved = entry::saveFaultEntry(database, input);
    ASSERT_EQ(saved.outcome, entry::SaveOutcome::Saved) << saved.message.toStdString();
    QString message;
    const auto logged = db::readAudit(database, {}, message);
    ASSERT_TRUE(logged) << message.toStdString();
    // Only this save has written to the log, so it holds exactly one row.
    ASSERT_EQ(logged->recordCount(), 1);
    const QStringList expected = {QStringLiteral("录入故障记录"), QStringLiteral("故障记录 %1").arg(saved.recordId), QStringLiteral("1"),
                                  QStringLiteral("2024-08-01 白班 A001 新故障 1.5小时 2次；新故障类型 新故障")};
    // Columns 3 to 6 hold the operation, the target with the record's 序号, the row count and the
    // description; columns 1 and 2 are only checked as non-empty.
    for (int column = 3; column < 7; ++column)
        EXPECT_EQ(logged->text(0, column), expected[column - 3]) << column;
    EXPECT_FALSE(logged->text(0, 1).isEmpty()); // the user
    EXPECT_FALSE(logged->text(0, 2).isEmpty()); // the workstation

    // The log refuses the next row: each change is written first and must then go back with it.
    refuseStatement(plant.fixture, QStringLiteral("操作日志"), QStringLiteral("insert"));
    // Every call from here on must fail at its audit insert and undo its own change.
    const QMap<QString, QStringList> before = plant.snapshot();
    const entry::FaultEntryInput other{QDate(2024, 8, 2), QStringLiteral("白班"), QStringLiteral("A001"),
                                       QStringLiteral("又一故障"), QStringLiteral("1"), QStringLiteral("1")};
    EXPECT_EQ(entry::saveFaultEntry(database, other).outcome, entry::SaveOutcome::Failed);
    // A deletion, a bulk deletion and an import are tried as well, so each kind of change is
    // covered.
    EXPECT_FALSE(masterdata::deleteFaultRecord(database, saved.recordId).outcome == masterdata::RecordDeletion::Deleted);
    EXPECT_FALSE(masterdata::deleteAllFaultTypes(database).ok);
    const QByteArray csv = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n2024-07-01,白班,A001,x,1,1\n").toUtf8();
    EXPECT_FALSE(entry::writeImport(database, entry::parseFaultLog(csv), entry::UnregisteredEquipment::Add).ok);
    // Nothing changed: the log keeps its one row, and no bin or import batch was left behind.
    EXPECT_EQ(plant.snapshot(), before);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 操作日志")), 1);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 回收站批次表")), 0);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 导入批次表")), 0);
}

TEST_P(RecycleBinEngineTest, BatchesOlderThanTheKeptDaysArePurgedAndTheRestStay)
{
    Plant plant(GetParam());
    const QSqlDatabase database = plant.fixture.database();
    // Two single-record deletions give two batches; the first is backdated below.
    const qint64 old = masterdata::deleteFaultRecord(database, plant.firstRecord).binBatch;
    const qint64 recent = masterdata::deleteFaultRecord(database, plant.firstRecord + 1).binBatch;
    ASSERT_GT(old, 0);
    ASSERT_GT(recent, 0);
    QString message;
    // 91 days back is one day beyond the 90 kept below, written as yyyy-MM-dd HH:mm:ss text.
    const QString longAgo = QDateTime::currentDateTime().addDays(-91).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(db::ExecuteSql(database, QStringLiteral("update 回收站批次表 set 时间 = ? where 批次 = ?"), {longAgo, old}, message))
        << message.toStdString();

    // As the program does at start: on a connection of its own, made on another thread.
    const db::BinEmptyResult purged = db::purgeExpiredBatches(plant.fixture.path(), 90);
    ASSERT_TRUE(purged.ok) << purged.message.toStdString();
    // Only the backdated batch and its one row are purged; the recent batch stays listed.
    EXPECT_EQ(purged.batches, 1);
    EXPECT_EQ(purged.rows, 1);
    const auto batches = db::listBinBatches(database, message);
    ASSERT_TRUE(batches) << message.toStdString();
    ASSERT_EQ(batches->size(), 1);
    EXPECT_EQ(batches->first().id, recent);
    EXPECT_TRUE(binRows(database, QStringLiteral("故障登记表"), old).isEmpty());
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 操作日志 where 操作 = ?"), {QString::fromUtf8(db::audit::kBinPurge)}), 1);

    // Nothing left to purge: no change, no audit row.
    EXPECT_EQ(db::purgeExpiredBatches(plant.fixture.path(), 90).batches, 0);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 操作日志 where 操作 = ?"), {QString::fromUtf8(db::audit::kBinPurge)}), 1);

    // An empty filter; the one remaining batch is emptied, and 故障登记表_回收站 ends with no rows.
    const db::BinEmptyResult emptied = db::emptyBin(database, {});
    ASSERT_TRUE(emptied.ok) << emptied.message.toStdString();
    EXPECT_EQ(emptied.batches, 1);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 故障登记表_回收站")), 0);
}

TEST_P(RecycleBinEngineTest, ADatabaseOfAnEarlierVersionGetsTheNewTablesAtOpening)
{
    Plant plant(GetParam());
    QString error;
    {
        // The block ends the query before the store is opened again.
        QSqlQuery drop(plant.fixture.database());
        for (const QString &table : db::historyTableNames())
            ASSERT_TRUE(drop.exec(QStringLiteral("drop table %1").arg(table))) << table.toStdString();
    }
    // Opening an existing file must create the dropped history tables, and the equipment deletion
    // that follows needs them to hold its bin rows.
    const auto reopened = db::DataStore::open(plant.fixture.path(), db::DataStore::OpenMode::ExistingOnly, error);
    ASSERT_TRUE(reopened) << error.toStdString();
    for (const QString &table : db::historyTableNames())
        EXPECT_TRUE(reopened->database().tables().contains(table)) << table.toStdString();
    const auto target = masterdata::findEquipmentToDelete(reopened->database(), QStringLiteral("B002"));
    EXPECT_TRUE(masterdata::deleteEquipment(reopened->database(), target).ok);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RecycleBinEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });

} // namespace
} // namespace quorin

namespace quorin {
namespace {

// A backup restore keeps the live log (the trail of who did what survives it) and adds its own row
// to it, also from a backup of an earlier version that has no log at all.
TEST(RecycleBinRestore, ABackupRestoreKeepsTheLogAndWritesItsRow)
{
    // Runs once with a backup of the current layout and once with a backup whose history tables
    // were dropped.
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "backup of an earlier version" : "backup of this version");
        Plant plant(Engine::SQLite);
        // The backup sits beside the data file under a name ending in .backup.mdb; that file name
        // appears in the restore's audit row.
        const QString backup = plant.fixture.path() + QStringLiteral(".backup.mdb");
        const db::BackupOutcome made = db::backupDataFile(plant.fixture.path(), backup);
        ASSERT_TRUE(made.ok) << made.message.toStdString();
        if (earlierVersion) {
            QString error;
            auto old = db::DataStore::open(backup, db::DataStore::OpenMode::ExistingOnly, error);
            ASSERT_TRUE(old) << error.toStdString();
            QSqlQuery drop(old->database());
            for (const QString &table : db::historyTableNames())
                ASSERT_TRUE(drop.exec(QStringLiteral("drop table %1").arg(table))) << table.toStdString();
        }
        // Taken before the deletion, so it is what the backup holds and what the restore must
        // bring back.
        const QMap<QString, QStringList> backedUp = plant.snapshot();
        const auto target = masterdata::findEquipmentToDelete(plant.fixture.database(), QStringLiteral("A001"));
        ASSERT_TRUE(masterdata::deleteEquipment(plant.fixture.database(), target).ok);
        // The deletion wrote the one log row that the restore must keep.
        const QStringList logBefore = dump(plant.fixture.database(), QStringLiteral("select * from 操作日志 order by 序号"));
        ASSERT_EQ(logBefore.size(), 1);

        const QString location = plant.fixture.path();
        // The application connection is closed before the data file is replaced.
        db::closeApplicationDatabase();
        const db::RestoreOutcome restored = db::restoreDataFile(location, backup, QDateTime::currentDateTime());
        ASSERT_TRUE(restored.ok) << restored.message.toStdString();
        EXPECT_EQ(plant.snapshot(), backedUp);
        const QStringList logAfter = dump(plant.fixture.database(), QStringLiteral("select * from 操作日志 order by 序号"));
        ASSERT_EQ(logAfter.size(), 2);
        // The live log row survives unchanged, and the restore adds its own row after it.
        EXPECT_EQ(logAfter[0], logBefore[0]);
        EXPECT_TRUE(logAfter[1].contains(QStringLiteral("QString:恢复备份|QString:data.mdb.backup.mdb"))) << logAfter[1].toStdString();
    }
}

} // namespace
} // namespace quorin

namespace quorin {
namespace {

// The program's start-up checks (run on a thread of their own) purge what is past its days.
TEST(RecycleBinPurge, TheStartUpChecksPurgeExpiredBatches)
{
    Plant plant(Engine::SQLite);
    const QSqlDatabase database = plant.fixture.database();
    const qint64 old = masterdata::deleteFaultRecord(database, plant.firstRecord).binBatch;
    ASSERT_GT(old, 0);
    QString message;
    // A time in the year 2000 lies past any kept days, so the start-up purge must take this batch.
    ASSERT_TRUE(db::ExecuteSql(database, QStringLiteral("update 回收站批次表 set 时间 = '2000-01-01 00:00:00' where 批次 = ?"), {old}, message))
        << message.toStdString();
    const QString location = plant.fixture.path();
    db::StartupReport report;
    // The report is captured by reference and read only after join.
    std::thread checks([&] { report = db::runStartupChecks(location, QDateTime::currentDateTime()); });
    checks.join();
    // binPurge holds a value because the purge ran and found one batch.
    ASSERT_TRUE(report.binPurge.has_value());
    EXPECT_TRUE(report.binPurge->ok) << report.binPurge->message.toStdString();
    EXPECT_EQ(report.binPurge->batches, 1);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 回收站批次表")), 0);
    EXPECT_EQ(number(database, QStringLiteral("select count(*) from 故障登记表_回收站")), 0);
}

} // namespace
} // namespace quorin
