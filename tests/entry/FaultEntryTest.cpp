// The entry library's operations called directly, without the window.
#include "entry/FaultEntry.h"

#include "db/SqlExecutor.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorin;
using namespace quorin::entry;

namespace {
// Only time and count vary; the date, shift, equipment A01 and fault name 漏油 are fixed, so each
// refusal can only come from those two fields.
FaultEntryInput inputWith(const QString &time, const QString &count)
{
    return {QDate(2024, 6, 3), QStringLiteral("白班"), QStringLiteral("A01"), QStringLiteral("漏油"), time, count};
}
} // namespace

TEST(FaultEntryRules, TimeAndCountLimitsAsOneTable)
{
    // An empty refused means the input is accepted, and only then are hours and stored checked
    // against faultRecordFrom.
    const struct {
        const char *time;
        const char *count;
        std::optional<EntryField> refused; // nothing: accepted
        double hours;
        qint64 stored;
    } cases[] = {
        {"0.01", "1", {}, 0.01, 1},
        {"9999", "9999", {}, 9999, 9999},
        {"2.5", "2.0", {}, 2.5, 2},
        {".5", "+4", {}, 0.5, 4},
        // Only the whole text is the number: none of these is kept as the number it begins with.
        {"2.5小时", "1", EntryField::FaultTime},
        {"1e9", "1", EntryField::FaultTime},
        {"1e3", "1", EntryField::FaultTime},
        {"1,5", "1", EntryField::FaultTime},
        {"1 000", "1", EntryField::FaultTime},
        {"1.2.3", "1", EntryField::FaultTime},
        {"0x10", "1", EntryField::FaultTime},
        {"１２", "1", EntryField::FaultTime},
        {"1", "1e3", EntryField::Count},
        {"1", "1,0", EntryField::Count},
        {" 3 ", " 12 ", {}, 3, 12},
        {"0", "1", EntryField::FaultTime, 0, 0},
        {"-1", "1", EntryField::FaultTime, 0, 0},
        {"9999.001", "1", EntryField::FaultTime, 0, 0},
        {"10000", "1", EntryField::FaultTime, 0, 0},
        {"1234567890123456789012345678901234567890", "1", EntryField::FaultTime, 0, 0},
        {"abc", "1", EntryField::FaultTime, 0, 0},
        {"1", "0", EntryField::Count, 0, 0},
        {"1", "-3", EntryField::Count, 0, 0},
        {"1", "10000", EntryField::Count, 0, 0},
        {"1", "9223372036854775807", EntryField::Count, 0, 0},
        {"1", "99999999999999999999999", EntryField::Count, 0, 0},
        {"1", "1.5", EntryField::Count, 0, 0},
        {"1", "1e400", EntryField::Count, 0, 0},
        {"1", "nan", EntryField::Count, 0, 0},
        {"1", "inf", EntryField::Count, 0, 0},
        {"1", "3次", EntryField::Count, 0, 0},
    };
    // Validation runs first, and faultRecordFrom is called only for accepted inputs. Accepted
    // examples: " 3 " trims to 3 hours, "2.0" counts as 2, ".5" is 0.5 and "+4" is 4.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.time) + " / " + c.count);
        const FaultEntryInput input = inputWith(QString::fromUtf8(c.time), QString::fromUtf8(c.count));
        const std::optional<EntryRefusal> refusal = validateFaultEntry(input);
        if (!c.refused) {
            // gtest streams the message only when the expectation fails, that is when a refusal
            // exists, so refusal-> is never read on an empty optional.
            EXPECT_FALSE(refusal) << refusal->message.toStdString();
            const FaultRecord record = faultRecordFrom(input);
            EXPECT_DOUBLE_EQ(record.faultTime, c.hours);
            EXPECT_EQ(record.count, c.stored);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->field, *c.refused);
        // The refusal text depends only on the field: one message for any bad time, another for
        // any bad count.
        EXPECT_EQ(refusal->message, *c.refused == EntryField::FaultTime ? QStringLiteral("故障时间应为0到9999之间的数字（小时）")
                                                                        : QStringLiteral("故障次数应为1到9999之间的整数"));
    }
}

TEST(FaultEntryRules, FaultCountFromTakesWholeNumbersOnly)
{
    // A whole value written with a zero fraction (2.0, 9999.0) counts. -0, 0, 10000, fractions,
    // empty text and non-numeric text give no count.
    const struct {
        const char *text;
        std::optional<qint64> count;
    } cases[] = {{"1", 1}, {"2.0", 2}, {"9999", 9999}, {"9999.0", 9999}, {"+4", 4}, {"0", {}},
                 {"10000", {}}, {"1.5", {}}, {"", {}}, {"x", {}}, {"-0", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(faultCountFrom(QString::fromUtf8(c.text)), c.count);
    }
}

TEST(FaultEntryLibrary, SavesBothRowsOrNeitherAndReportsWhatItDid)
{
    test::TestDatabase database;
    database.addEquipment(QStringLiteral("A01"), QStringLiteral("车床"));
    // The catalogue starts with 漏油 only.
    database.addFaultType(QStringLiteral("漏油"));

    FaultEntryInput input = inputWith(QStringLiteral("1.5"), QStringLiteral("2"));
    // The padded name trims to 异响, which is not yet in the catalogue, so the save adds it and
    // reports catalogueGrew.
    input.faultName = QStringLiteral(" 异响 ");
    SaveResult saved = saveFaultEntry(input);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.message.toStdString();
    EXPECT_TRUE(saved.catalogueGrew);
    EXPECT_EQ(saved.faultName, QStringLiteral("异响"));
    EXPECT_GT(saved.recordId, 0);

    input.faultName = QStringLiteral("漏油");
    // 漏油 already exists: the log gains a row and the catalogue does not, leaving two rows in each
    // table.
    saved = saveFaultEntry(input);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    EXPECT_FALSE(saved.catalogueGrew);
    EXPECT_EQ(database.count(QStringLiteral("故障字段表")), 2);
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 2);

    // A count of 10000 is refused before anything is written, and the refusal names the Count
    // field.
    input.count = QStringLiteral("10000");
    saved = saveFaultEntry(input);
    EXPECT_EQ(saved.outcome, SaveOutcome::Refused);
    ASSERT_TRUE(saved.refusal);
    EXPECT_EQ(saved.refusal->field, EntryField::Count);
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 2);

    // A failing log row takes the new catalogue row with it.
    QString message;
    // The trigger aborts every insert into the log. Saving 新故障 needs a new catalogue row too, yet
    // the catalogue stays at two rows and catalogueGrew is false, so both inserts must roll back
    // together.
    ASSERT_TRUE(db::ExecuteSql(QStringLiteral("CREATE TRIGGER injected_failure BEFORE INSERT ON 故障登记表 "
                                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"),
                               {}, message).ok);
    input = inputWith(QStringLiteral("1"), QStringLiteral("1"));
    input.faultName = QStringLiteral("新故障");
    saved = saveFaultEntry(input);
    EXPECT_EQ(saved.outcome, SaveOutcome::Failed);
    EXPECT_TRUE(db::isErrorMessage(saved.message)) << saved.message.toStdString();
    EXPECT_FALSE(saved.catalogueGrew);
    EXPECT_EQ(database.count(QStringLiteral("故障字段表")), 2);
}

TEST(FaultEntryLibrary, RegisteredEquipmentIgnoresCaseAndSurroundingBlanksOnly)
{
    test::TestDatabase database;
    // A010 is registered before A01, and A01 is a prefix of A010, so any prefix matching would
    // show here.
    database.addEquipment(QStringLiteral("A010"), QStringLiteral("车床"));
    database.addEquipment(QStringLiteral("A01"), QStringLiteral("铣床"));
    const struct {
        const char *number;
        bool registered;
    } cases[] = {{"A01", true}, {"a01", true}, {" A010 ", true}, {"A0", false}, {"A011", false}, {"A 01", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        QString message;
        EXPECT_EQ(isRegisteredEquipment(QString::fromUtf8(c.number), message), c.registered) << message.toStdString();
    }
    QString message;
    // Numbers come in the register's insertion order, not sorted.
    EXPECT_EQ(equipmentNumbers(message), (QStringList{"A010", "A01"}));
    // The question quotes the number trimmed.
    EXPECT_EQ(unregisteredEquipmentQuestion(QStringLiteral(" Z9 ")), QStringLiteral("设备编号Z9不在设备信息表中，仍要保存吗？"));
}
