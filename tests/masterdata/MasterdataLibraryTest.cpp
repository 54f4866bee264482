// The masterdata library's operations called directly, without their windows.
#include "masterdata/EquipmentDeletion.h"
#include "masterdata/EquipmentRegister.h"
#include "masterdata/FaultDeletion.h"

#include "db/SqlExecutor.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::masterdata;

// All cases run in order against one database, so later cases see the equipment added earlier.
// "a01" clashes with the stored " A01 ", which shows that the duplicate check ignores case and
// blanks. "A010" is still added, because sharing a prefix is no clash.
TEST(MasterdataLibrary, AddEquipmentRefusesWhatTheRegisterCannotHold)
{
    test::TestDatabase database;
    // The embedded NUL must be refused both in the number (the fifth case) and in the name (the
    // sixth).
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const struct {
        QString name, number;
        AddEquipmentOutcome outcome;
    } cases[] = {
        {QStringLiteral("车床"), QStringLiteral(" A01 "), AddEquipmentOutcome::Added},
        {QStringLiteral("铣床"), QStringLiteral("a01"), AddEquipmentOutcome::DuplicateNumber},
        {QStringLiteral(" "), QStringLiteral("B02"), AddEquipmentOutcome::NameMissing},
        {QStringLiteral("铣床"), QString(), AddEquipmentOutcome::NumberMissing},
        {QStringLiteral("铣床"), nul, AddEquipmentOutcome::TextWithNul},
        {nul, QStringLiteral("B02"), AddEquipmentOutcome::TextWithNul},
        {QStringLiteral("铣床"), QStringLiteral("A010"), AddEquipmentOutcome::Added},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        EXPECT_EQ(addEquipment(c.name, c.number).outcome, c.outcome);
    }
    QString message;
    const std::optional<db::RecordSet> listed = listEquipment(message);
    ASSERT_TRUE(listed);
    // Only the first and last cases were added. Column 1 holds the trimmed number, and A01 is
    // expected before A010.
    ASSERT_EQ(listed->recordCount(), 2);
    EXPECT_EQ(listed->text(0, 1), QStringLiteral("A01"));
    EXPECT_EQ(listed->text(1, 1), QStringLiteral("A010"));
}

TEST(MasterdataLibrary, FindsCountsAndDeletesACascadeTarget)
{
    test::TestDatabase database;
    // The records below name the equipment "a01" in lower case, yet they count towards A01. The
    // single B02 record is the one expected to survive the cascade.
    database.addEquipment(QStringLiteral("A01"), QStringLiteral("车床"));
    const qint64 leak = database.addFaultType(QStringLiteral("漏油"));
    for (int i = 0; i < 3; ++i)
        database.addRecord(QDate(2024, 1, 1 + i), QStringLiteral("a01"), QStringLiteral("漏油"), 1);
    database.addRecord(QDate(2024, 1, 9), QStringLiteral("B02"), QStringLiteral("异响"), 1);

    // Unlike `addEquipment`, the lookup does not trim, so a trailing blank finds nothing.
    EXPECT_EQ(findEquipmentToDelete(QStringLiteral("A01 ")).status, LookupStatus::NotFound); // blanks count here
    const EquipmentToDelete equipment = findEquipmentToDelete(QStringLiteral("a01"));
    ASSERT_EQ(equipment.status, LookupStatus::Found);
    // The key carries the stored spelling, not the typed "a01".
    EXPECT_EQ(equipment.key, QStringLiteral("A01"));
    EXPECT_EQ(equipment.faultRecords, 3);

    const FaultTypeToDelete type = findFaultTypeToDelete(leak);
    ASSERT_EQ(type.status, LookupStatus::Found);
    EXPECT_EQ(type.faultRecords, 3);
    // No fault type with this id was created, so the lookup fails.
    EXPECT_EQ(findFaultTypeToDelete(leak + 100).status, LookupStatus::NotFound);

    const CascadeResult deleted = deleteEquipment(equipment);
    ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
    EXPECT_EQ(deleted.mainRows, 1);
    EXPECT_EQ(deleted.faultRecords, 3);
    // The announced count (3) equals the deleted count (3), so only the confirmation line appears.
    EXPECT_EQ(cascadeOutcomeMessage(deleted, 3), QStringLiteral("已删除：设备 A01 及其故障记录 3 条（可在回收站恢复）"));
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 1);

    // The type's records went with the equipment: deleting it now deletes fewer than announced.
    const CascadeResult typeDeleted = deleteFaultType(type);
    // A cascade that finds no records left still reports ok.
    ASSERT_TRUE(typeDeleted.ok);
    EXPECT_EQ(typeDeleted.faultRecords, 0);
    // The lookup announced 3 records but 0 were deleted, so the mismatch line is put before the
    // confirmation.
    EXPECT_EQ(cascadeOutcomeMessage(typeDeleted, type.faultRecords),
              QStringLiteral("实际删除该设备故障记录0个\n已删除：故障类型 漏油 及其故障记录 0 条（可在回收站恢复）"));
}

// The mismatch line appears whenever the deleted record count differs from the announced 5,
// whether it is above (6) or below (2). A failed result gives its error text followed by the
// no-deletion line.
TEST(MasterdataLibrary, CascadeOutcomeMessages)
{
    const struct {
        CascadeResult result;
        qint64 announced;
        QString message;
    } cases[] = {
        {{true, 1, 5, 1, QStringLiteral("设备 A1 及其故障记录 5 条"), {}}, 5,
         QStringLiteral("已删除：设备 A1 及其故障记录 5 条（可在回收站恢复）")},
        {{true, 1, 6, 1, QStringLiteral("设备 A1 及其故障记录 6 条"), {}}, 5,
         QStringLiteral("实际删除该设备故障记录6个\n已删除：设备 A1 及其故障记录 6 条（可在回收站恢复）")},
        {{true, 0, 2, 1, QStringLiteral("设备 A1 及其故障记录 2 条"), {}}, 5,
         QStringLiteral("实际删除该设备故障记录2个\n已删除：设备 A1 及其故障记录 2 条（可在回收站恢复）")},
        {{false, 0, 0, 0, {}, QStringLiteral("查询错误: database is locked")}, 5,
         QStringLiteral("查询错误: database is locked\n没有删除任何记录")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result.faultRecords);
        EXPECT_EQ(cascadeOutcomeMessage(c.result, c.announced), c.message);
    }
}

TEST(MasterdataLibrary, RecordNumbersAndSingleRecordDeletion)
{
    const struct {
        const char *typed;
        std::optional<qint64> number;
    } cases[] = {{"12", 12}, {" 7 ", 7}, {"5000000000", 5000000000}, {"1.5", {}}, {"x", {}}, {"", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(parseRecordNumber(QString::fromUtf8(c.typed)), c.number);
    }

    test::TestDatabase database;
    const qint64 id = database.addRecord(QDate(2024, 1, 1), QStringLiteral("A01"), QStringLiteral("漏油"), 1);
    database.addRecord(QDate(2024, 1, 2), QStringLiteral("A01"), QStringLiteral("漏油"), 1);
    // Only the first of the two records is deleted, so the later `deleteAllFaultRecords` still has
    // one to remove.
    const RecordDeletionResult deleted = deleteFaultRecord(id);
    EXPECT_EQ(deleted.outcome, RecordDeletion::Deleted);
    EXPECT_EQ(deleted.message, QStringLiteral("已删除：2024-01-01 白班 A01 漏油（可在回收站恢复）"));
    // Deleting the same id a second time finds nothing and reports NotFound instead of failing.
    const RecordDeletionResult again = deleteFaultRecord(id);
    EXPECT_EQ(again.outcome, RecordDeletion::NotFound);
    EXPECT_EQ(again.message, QStringLiteral("该记录不存在或已被删除"));
    const CascadeResult all = deleteAllFaultRecords();
    EXPECT_TRUE(all.ok) << all.message.toStdString();
    EXPECT_EQ(all.faultRecords, 1);
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 0);
}
