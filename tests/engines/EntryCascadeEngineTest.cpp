/*
 * Checks, once for SQLite and once for PostgreSQL, that saving a fault entry stores one record and
 * adds an unseen fault name to 故障字段表 only the first time, ignoring letter case and surrounding
 * spaces. It also checks that deleting an equipment or a fault type removes the 故障登记表 records that
 * name it. Each test builds a fresh TestDatabase for the engine from GetParam, calls the entry and
 * masterdata functions, then counts rows through the fixture.
 */
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "entry/FaultEntry.h"
#include "masterdata/EquipmentDeletion.h"
#include "masterdata/FaultDeletion.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

using db::Engine;
using test::TestDatabase;

class EntryCascadeEngineTest : public ::testing::TestWithParam<Engine> {};

// The date is fixed at 2024-05-06, the shift at 白班 and the count at "2". Hours and count are
// passed as text, so the first test reads them back as 1.5 and 2 to show the save turns them into
// numbers.
entry::FaultEntryInput input(const QString &equipment, const QString &faultName, const QString &hours = QStringLiteral("1.5"))
{
    return {QDate(2024, 5, 6), QStringLiteral("白班"), equipment, faultName, hours, QStringLiteral("2")};
}

TEST_P(EntryCascadeEngineTest, AnEntrySavesTheRecordAndANewNameJoinsTheCatalogueOnce)
{
    TestDatabase fixture(GetParam());
    fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    // The spaces around the name must be trimmed: the stored name is checked below as "Valve 卡死".
    const entry::SaveResult first = entry::saveFaultEntry(input(QStringLiteral("A001"), QStringLiteral(" Valve 卡死 ")));
    ASSERT_EQ(first.outcome, entry::SaveOutcome::Saved) << first.message.toStdString();
    EXPECT_TRUE(first.catalogueGrew);
    EXPECT_GT(first.recordId, 0);
    // This entry differs from the first only in letter case, so the catalogue must not grow: 故障字段表
    // stays at 1 row while 故障登记表 reaches 2.
    const entry::SaveResult second = entry::saveFaultEntry(input(QStringLiteral("a001"), QStringLiteral("VALVE 卡死")));
    ASSERT_EQ(second.outcome, entry::SaveOutcome::Saved) << second.message.toStdString();
    EXPECT_FALSE(second.catalogueGrew);
    EXPECT_GT(second.recordId, first.recordId);
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 1);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 2);
    QString message;
    // Columns are read back in this order, so indexes 0 to 4 below are date, shift, name, hours
    // and count.
    const auto record = db::ExecuteSql(QStringLiteral("select 日期, 班次, 故障名称, 故障时间, 故障次数 from 故障登记表 where 序号 = ?"),
                                       {first.recordId}, message);
    ASSERT_TRUE(record.records) << message.toStdString();
    EXPECT_EQ(record.records->text(0, 0), QStringLiteral("2024-05-06"));
    EXPECT_EQ(record.records->text(0, 2), QStringLiteral("Valve 卡死"));
    EXPECT_DOUBLE_EQ(record.records->value(0, 3).toDouble(), 1.5);
    EXPECT_EQ(record.records->value(0, 4).toLongLong(), 2);
}

TEST_P(EntryCascadeEngineTest, DeletingAnEquipmentTakesItsRecordsInAnyLetterCase)
{
    TestDatabase fixture(GetParam());
    fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    fixture.addEquipment(QStringLiteral("B002"), QStringLiteral("车床"));
    fixture.addRecord(QDate(2024, 1, 1), QStringLiteral("A001"), QStringLiteral("x"), 1);
    // Same equipment as the row above in another letter case; only the B002 record should survive
    // the deletion.
    fixture.addRecord(QDate(2024, 1, 2), QStringLiteral("a001"), QStringLiteral("x"), 1);
    fixture.addRecord(QDate(2024, 1, 3), QStringLiteral("B002"), QStringLiteral("x"), 1);
    // The equipment registered as "A001" is found by a lower-case lookup, and both its records are
    // counted before anything is deleted.
    const masterdata::EquipmentToDelete target = masterdata::findEquipmentToDelete(QStringLiteral("a001"));
    ASSERT_EQ(target.status, masterdata::LookupStatus::Found) << target.message.toStdString();
    EXPECT_EQ(target.faultRecords, 2);
    const masterdata::CascadeResult result = masterdata::deleteEquipment(target);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.mainRows, 1);
    EXPECT_EQ(result.faultRecords, 2);
    EXPECT_EQ(fixture.count(QStringLiteral("设备信息表")), 1);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 1);
}

TEST_P(EntryCascadeEngineTest, DeletingAFaultTypeTakesItsRecords)
{
    TestDatabase fixture(GetParam());
    const qint64 type = fixture.addFaultType(QStringLiteral("Belt 断裂"));
    fixture.addFaultType(QStringLiteral("漏油"));
    // The lower-case "belt" still matches the type "Belt 断裂", so this record goes while the 漏油
    // record stays.
    fixture.addRecord(QDate(2024, 1, 1), QStringLiteral("A001"), QStringLiteral("belt 断裂"), 1);
    fixture.addRecord(QDate(2024, 1, 2), QStringLiteral("A001"), QStringLiteral("漏油"), 1);
    const masterdata::FaultTypeToDelete target = masterdata::findFaultTypeToDelete(type);
    ASSERT_EQ(target.status, masterdata::LookupStatus::Found) << target.message.toStdString();
    const masterdata::CascadeResult result = masterdata::deleteFaultType(target);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.faultRecords, 1);
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 1);
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 1);
}

// The name generator turns each engine into the test name suffix, so a failure shows which engine
// it came from.
INSTANTIATE_TEST_SUITE_P(BothEngines, EntryCascadeEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });

} // namespace
} // namespace quorin
