/*
 * Checks, once per engine, that opening the application database adds the 型号, 位置 and 投用日期 columns
 * and the 维修作业表 table when they are missing, leaving every stored value as it was. It also checks
 * that equipment details can be added, updated and read back, and that work records are saved,
 * listed, filtered and deleted. storedValues captures the original columns as typed text and
 * makeEarlierVersion strips the additions, so the first test compares the same data before and
 * after a reopening. The tests close the database with closeApplicationDatabase and rely on the
 * next applicationDatabase call to open it again.
 */
#include "db/DataStore.h"
#include "db/MaintenanceSchema.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"
#include "inspection/WorkRecords.h"
#include "masterdata/EquipmentRegister.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace quorin::db {
namespace {

using test::TestDatabase;

class MaintenanceEngineTest : public ::testing::TestWithParam<Engine> {};

// Every stored value of the original columns with its type, in 序号 order: what "untouched" means.
QStringList storedValues(const QSqlDatabase &database)
{
    // Only the columns that existed before the additions are selected, so added columns cannot
    // change the comparison; ordering by 序号 keeps the lists aligned row by row.
    static const char *const statements[] = {
        "select 序号, 设备编号, 设备名称 from 设备信息表 order by 序号",
        "select 序号, 故障字段 from 故障字段表 order by 序号",
        "select 序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数 from 故障登记表 order by 序号",
    };
    QStringList values;
    for (const char *statement : statements) {
        QSqlQuery query(database);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(query.exec(QString::fromUtf8(statement)));
        while (query.next()) {
            QStringList row;
            // Each cell becomes "type:text", for example "double:1.25", so a value that kept its
            // text but changed type still fails the comparison.
            for (int i = 0; i < query.record().count(); ++i)
                row << QStringLiteral("%1:%2").arg(QString::fromLatin1(query.value(i).typeName()),
                                                   query.value(i).toString());
            values << row.join(u'|');
        }
    }
    return values;
}

// Takes the additions away again, leaving a database as an earlier version made it.
void makeEarlierVersion(const QSqlDatabase &database)
{
    QSqlQuery query(database);
    // A failing ASSERT here returns only from this helper; the caller's check that the schema is
    // gone then stops the test.
    for (const char *statement : {"DROP TABLE 维修作业表", "ALTER TABLE 设备信息表 DROP COLUMN 投用日期",
                                  "ALTER TABLE 设备信息表 DROP COLUMN 位置", "ALTER TABLE 设备信息表 DROP COLUMN 型号"})
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
}

TEST_P(MaintenanceEngineTest, ADatabaseOfAnEarlierVersionGetsTheDetailsAndTheWorkTableAtOpeningWithItsDataUntouched)
{
    TestDatabase fixture(GetParam());
    ASSERT_TRUE(applicationDatabase().isValid()) << applicationOpenError().toStdString();
    EXPECT_TRUE(hasMaintenanceSchema(applicationDatabase()));
    fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    // A lower-case number and a name with quotes check that such values pass through the reopening
    // unchanged.
    fixture.addEquipment(QStringLiteral("b002"), QStringLiteral("车床 'x'"));
    fixture.addFaultType(QStringLiteral("轴承磨损"));
    fixture.addRecord(QDate(2024, 1, 5), QStringLiteral("A001"), QStringLiteral("轴承磨损"), 1.25, 2);
    // A leap day, a fraction with no exact binary form and an explicit 夜班 shift widen what the
    // comparison covers.
    fixture.addRecord(QDate(2024, 2, 29), QStringLiteral("b002"), QStringLiteral("轴承磨损"), 0.1, 1, QStringLiteral("夜班"));
    makeEarlierVersion(applicationDatabase());
    ASSERT_FALSE(hasMaintenanceSchema(applicationDatabase()));
    const QStringList before = storedValues(applicationDatabase());
    // Five rows: two equipment, one fault type and two records.
    ASSERT_EQ(before.size(), 5);
    closeApplicationDatabase();

    // The next opening adds what is missing, and only that.
    ASSERT_TRUE(applicationDatabase().isValid()) << applicationOpenError().toStdString();
    EXPECT_TRUE(hasMaintenanceSchema(applicationDatabase()));
    EXPECT_EQ(storedValues(applicationDatabase()), before);
    const QSqlRecord equipment = applicationDatabase().record(QStringLiteral("设备信息表"));
    // The additions follow the three original columns 序号, 设备编号 and 设备名称, taking indexes 3 to 5.
    EXPECT_EQ(equipment.indexOf(QStringLiteral("型号")), 3);
    EXPECT_EQ(equipment.indexOf(QStringLiteral("位置")), 4);
    EXPECT_EQ(equipment.indexOf(QStringLiteral("投用日期")), 5);
    QString message;
    const std::optional<QList<masterdata::EquipmentDetails>> details = masterdata::equipmentDetails(applicationDatabase(), message);
    ASSERT_TRUE(details) << message.toStdString();
    ASSERT_EQ(details->size(), 2);
    // Rows present before the columns were added read back with an empty model and an invalid
    // date.
    EXPECT_TRUE(details->at(0).model.isEmpty());
    EXPECT_FALSE(details->at(0).inService.isValid());

    // A second opening finds nothing to do.
    closeApplicationDatabase();
    ASSERT_TRUE(applicationDatabase().isValid());
    // An empty list of additions shows that the second opening changed nothing.
    EXPECT_TRUE(addMaintenanceSchema(applicationDatabase()).added.isEmpty());
    EXPECT_EQ(storedValues(applicationDatabase()), before);
}

TEST_P(MaintenanceEngineTest, EquipmentDetailsAreAddedChangedAndReadBack)
{
    TestDatabase fixture(GetParam());
    ASSERT_TRUE(applicationDatabase().isValid());
    // The padded number is stored trimmed, as the read-back below expects "A001".
    EXPECT_EQ(masterdata::addEquipment({QStringLiteral(" A001 "), QStringLiteral("冲床"), QStringLiteral("JH21-80"),
                                        QStringLiteral("一车间A线"), QDate(2019, 5, 1)})
                  .outcome,
              masterdata::AddEquipmentOutcome::Added);
    // This overload takes the name before the number.
    EXPECT_EQ(masterdata::addEquipment(QStringLiteral("车床"), QStringLiteral("B002")).outcome,
              masterdata::AddEquipmentOutcome::Added);
    // Found by number without regard to letter case; an empty model is no model.
    EXPECT_EQ(masterdata::updateEquipment({QStringLiteral("b002"), QStringLiteral("数控车床"), QStringLiteral(" "),
                                           QStringLiteral("二车间"), QDate(2020, 2, 29)})
                  .outcome,
              masterdata::AddEquipmentOutcome::Updated);
    // An unregistered number is reported as UnknownNumber rather than inserted.
    EXPECT_EQ(masterdata::updateEquipment({QStringLiteral("C003"), QStringLiteral("x"), {}, {}, {}}).outcome,
              masterdata::AddEquipmentOutcome::UnknownNumber);
    QString message;
    const auto details = masterdata::equipmentDetails(applicationDatabase(), message);
    ASSERT_TRUE(details) << message.toStdString();
    ASSERT_EQ(details->size(), 2);
    // Details come back ordered A001 then B002. B002 keeps its registered letter case although the
    // update used "b002", and the blank model comes back as a null QString.
    EXPECT_EQ(details->at(0), (masterdata::EquipmentDetails{QStringLiteral("A001"), QStringLiteral("冲床"),
                                                            QStringLiteral("JH21-80"), QStringLiteral("一车间A线"),
                                                            QDate(2019, 5, 1)}));
    EXPECT_EQ(details->at(1), (masterdata::EquipmentDetails{QStringLiteral("B002"), QStringLiteral("数控车床"), QString(),
                                                            QStringLiteral("二车间"), QDate(2020, 2, 29)}));
    // The date column holds dates only, on both engines.
    EXPECT_FALSE(ExecuteSql(QStringLiteral("update 设备信息表 set 投用日期 = ? where 设备编号 = ?"),
                            {QStringLiteral("2023-02-30"), QStringLiteral("A001")}, message));
}

TEST_P(MaintenanceEngineTest, WorkRecordsAreSavedListedFilteredAndDeleted)
{
    TestDatabase fixture(GetParam());
    ASSERT_TRUE(applicationDatabase().isValid());
    using inspection::WorkRecord;
    const QSqlDatabase database = applicationDatabase();
    QString message;
    // Returns the new record's 序号, positive on success; the note's comma and double quotes must
    // come back unaltered, as checked below.
    const qint64 first = inspection::addWorkRecord(
        database, {0, QDate(2024, 3, 1), QStringLiteral("A001"), QStringLiteral("轴承磨损"), QStringLiteral("点检"),
                   QStringLiteral("正常"), QStringLiteral("张三"), QStringLiteral("声音正常, \"无异响\"")},
        message);
    ASSERT_GT(first, 0) << message.toStdString();
    // Both records are written in one call; this batch succeeds, giving 3 rows together with the
    // first record.
    ASSERT_TRUE(inspection::addWorkRecords(
        database,
        {{0, QDate(2024, 3, 5), QStringLiteral("a001"), QStringLiteral("轴承磨损"), QStringLiteral("预防更换"), {}, {}, {}},
         {0, QDate(2024, 4, 1), QStringLiteral("B002"), QStringLiteral("液压泄漏"), QStringLiteral("修复"),
          QStringLiteral("已处理"), {}, {}}},
        message))
        << message.toStdString();
    // One bad record stops the whole batch before anything is written.
    EXPECT_FALSE(inspection::addWorkRecords(
        database,
        {{0, QDate(2024, 4, 2), QStringLiteral("B002"), QStringLiteral("液压泄漏"), QStringLiteral("点检"), {}, {}, {}},
         {0, QDate(2024, 4, 2), QStringLiteral("B002"), QStringLiteral("液压泄漏"), QStringLiteral("更换"), {}, {}, {}}},
        message));
    // 1 + 2 rows; the rejected batch added none.
    EXPECT_EQ(fixture.count(QStringLiteral("维修作业表")), 3);
    // The engines refuse what the program would never write.
    EXPECT_FALSE(ExecuteSql(QStringLiteral("insert into 维修作业表 (日期, 设备编号, 故障名称, 作业) values (?, ?, ?, ?)"),
                            {QStringLiteral("2024-01-01"), QStringLiteral("A1"), QStringLiteral("x"), QStringLiteral("保养")},
                            message));

    // An empty filter lists all three, newest date first: 2024-04-01, 2024-03-05, then 2024-03-01,
    // which is the first record at index 2.
    const auto all = inspection::listWorkRecords(database, {}, message);
    ASSERT_TRUE(all) << message.toStdString();
    ASSERT_EQ(all->size(), 3);
    EXPECT_EQ(all->at(0).date, QDate(2024, 4, 1)); // newest first
    EXPECT_EQ(all->at(2).id, first);
    EXPECT_EQ(all->at(2).note, QStringLiteral("声音正常, \"无异响\""));
    // Index 1 is the 2024-03-05 record saved with no result.
    EXPECT_TRUE(all->at(1).result.isEmpty());

    struct Case {
        const char *name;
        inspection::WorkFilter filter;
        int expected;
    };
    // Worked counts: "A001" matches the 2024-03-01 and 2024-03-05 rows, both on A001 in some
    // letter case. The period 03-01 to 03-05 includes both end days. Starting at 03-02 with no end
    // date and "a001", only 03-05 remains.
    const Case cases[] = {
        {"equipment, letter case ignored", {{}, {}, QStringLiteral("A001"), {}}, 2},
        {"fault type", {{}, {}, {}, QStringLiteral("液压泄漏")}, 1},
        {"period, both ends inclusive", {QDate(2024, 3, 1), QDate(2024, 3, 5), {}, {}}, 2},
        {"period and equipment", {QDate(2024, 3, 2), {}, QStringLiteral("a001"), {}}, 1},
    };
    for (const Case &c : cases) {
        // Labels any failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        const auto found = inspection::listWorkRecords(database, c.filter, message);
        ASSERT_TRUE(found) << message.toStdString();
        EXPECT_EQ(found->size(), c.expected);
    }

    EXPECT_TRUE(inspection::deleteWorkRecord(database, first, message)) << message.toStdString();
    // A second delete of the same id fails and sets the message checked next.
    EXPECT_FALSE(inspection::deleteWorkRecord(database, first, message));
    EXPECT_EQ(message, QStringLiteral("该记录不存在"));
    EXPECT_EQ(fixture.count(QStringLiteral("维修作业表")), 2);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, MaintenanceEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });

} // namespace
} // namespace quorin::db
