// The three deletion windows side by side: what a failing cascade and a successful one leave, and
// what the user is told.
#include "masterdata/ui/EquipmentDeletionWindow.h"
#include "masterdata/ui/FaultRecordDeletionWindow.h"
#include "masterdata/ui/FaultTypeDeletionWindow.h"

#include "DeletionTestSupport.h"
#include "support/RecordingDialogs.h"
#include "support/RestoreGuard.h"
#include "support/TestDatabase.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorin;

namespace {
const QDate kDay(2024, 3, 1);
// Failure messages must end with this line, after a line break, telling the user that no record
// was deleted.
const QString kNothingDeleted = QStringLiteral("\n没有删除任何记录");

// A01 with three 漏油 records, B02 with two 异响 records.
struct DeletionData {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    qint64 leak = 0;
    qint64 firstLeakRecord = 0;

    DeletionData()
    {
        database.addEquipment(QStringLiteral("A01"), QStringLiteral("车床"));
        database.addEquipment(QStringLiteral("B02"), QStringLiteral("铣床"));
        leak = database.addFaultType(QStringLiteral("漏油"));
        database.addFaultType(QStringLiteral("异响"));
        for (int i = 0; i < 3; ++i) {
            const qint64 id = database.addRecord(kDay.addDays(i), QStringLiteral("A01"), QStringLiteral("漏油"), 1);
            // Only A01's first 漏油 record is kept: every one of the four actions deletes it, so a
            // trigger on it breaks each cascade.
            if (i == 0)
                firstLeakRecord = id;
        }
        for (int i = 0; i < 2; ++i)
            database.addRecord(kDay.addDays(i), QStringLiteral("B02"), QStringLiteral("异响"), 1);
    }
};

struct WindowAction {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
    const char *button;
    bool typesLeakId; // the input dialog is answered with 漏油's 序号 (else with "A01")
    // What a successful run leaves: equipment, fault types, fault records.
    qint64 equipmentAfter, typesAfter, recordsAfter;
};

const std::vector<WindowAction> &windowActions()
{
    // Counts traced from the data of two equipment, two types and five records: deleting A01 takes
    // its three records and leaves B02's two; deleting 漏油 does the same to records; deleting all
    // types takes every record too.
    static const std::vector<WindowAction> actions = {
        {"frmsbdel 删除", [] { return std::make_unique<ui::EquipmentDeletionWindow>(); }, "cmd_del", false, 1, 2, 2},
        {"frmzddel 删除故障类型", [] { return std::make_unique<ui::FaultTypeDeletionWindow>(); }, "Command1", true, 2, 1, 2},
        {"frmzddel 删除所有类型", [] { return std::make_unique<ui::FaultTypeDeletionWindow>(); }, "Command3", true, 2, 0, 0},
        {"frm_deljl 删除所有", [] { return std::make_unique<ui::FaultRecordDeletionWindow>(); }, "Command3", false, 2, 2, 0},
    };
    return actions;
}

void press(QWidget *window, const char *button)
{
    auto *found = window->findChild<QPushButton *>(QString::fromUtf8(button));
    ASSERT_TRUE(found) << button;
    found->click();
}
} // namespace

TEST(DeletionWindows, EachDeletionIsAllOrNothingAndAFailureSaysNothingWasDeleted)
{
    for (const WindowAction &action : windowActions()) {
        // Each action runs on fresh data twice, once with the injected failure and once without.
        for (const bool failing : {true, false}) {
            SCOPED_TRACE(std::string(action.name) + (failing ? " failing" : " succeeding"));
            DeletionData d;
            if (failing)
                test::failWhenDeletingRecord(d.firstLeakRecord);
            // Taken after the trigger is created, so a failing run must leave these exact rows.
            const QList<QVariantList> equipment = test::snapshot(QStringLiteral("设备信息表"));
            const QList<QVariantList> types = test::snapshot(QStringLiteral("故障字段表"));
            const QList<QVariantList> log = test::snapshot(QStringLiteral("故障登记表"));
            std::unique_ptr<QWidget> window = action.open();
            // The input reply is 漏油's 序号 for the fault type window and A01 otherwise; the one
            // confirmation is answered yes.
            d.dialogs->inputReplies = {action.typesLeakId ? QString::number(d.leak) : QStringLiteral("A01")};
            d.dialogs->confirmReplies = {true};
            press(window.get(), action.button);

            // The last dialog shown is the outcome the user is told.
            ASSERT_FALSE(d.dialogs->entries.isEmpty());
            const QString last = d.dialogs->entries.last().text;
            if (failing) {
                EXPECT_TRUE(db::isErrorMessage(last)) << last.toStdString();
                EXPECT_TRUE(last.endsWith(kNothingDeleted)) << last.toStdString();
                EXPECT_EQ(test::snapshot(QStringLiteral("设备信息表")), equipment);
                EXPECT_EQ(test::snapshot(QStringLiteral("故障字段表")), types);
                // All three tables are compared, so a cascade that removed records but kept their
                // parent still fails.
                EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), log);
            } else {
                EXPECT_FALSE(db::isErrorMessage(last)) << last.toStdString();
                EXPECT_EQ(d.database.count(QStringLiteral("设备信息表")), action.equipmentAfter);
                EXPECT_EQ(d.database.count(QStringLiteral("故障字段表")), action.typesAfter);
                EXPECT_EQ(d.database.count(QStringLiteral("故障登记表")), action.recordsAfter);
            }
        }
    }
}

namespace {
// While the count message is open, another workstation adds one more record of the same key.
class RecordAddingDialogs : public test::RecordingDialogs {
public:
    void message(QWidget *parent, const QString &text) override
    {
        RecordingDialogs::message(parent, text);
        // Only the count message, shown before the deletion runs, triggers the extra record.
        if (!text.startsWith(QStringLiteral("同时删除")))
            return;
        QString status;
        const db::SqlOutcome added = db::ExecuteSql(
            QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                           "values ('2024-04-01', '白班', 'A01', '漏油', 1, 1)"),
            {}, status);
        EXPECT_TRUE(added.ok) << status.toStdString();
    }
};
} // namespace

TEST(DeletionWindows, ACascadeThatDeletesMoreThanAnnouncedSaysHowManyReallyWent)
{
    for (const WindowAction &action : windowActions()) {
        if (QString::fromUtf8(action.button) == QStringLiteral("Command3"))
            continue; // the delete-all buttons announce no count
        SCOPED_TRACE(action.name);
        DeletionData d;
        // Owned by the dialog system once installed; the raw pointer is used only while it is
        // installed.
        auto *adding = new RecordAddingDialogs;
        adding->inputReplies = {action.typesLeakId ? QString::number(d.leak) : QStringLiteral("A01")};
        QStringList texts;
        {
            std::unique_ptr<ui::Dialogs> previous = ui::Dialogs::install(std::unique_ptr<ui::Dialogs>(adding));
            const test::RestoreGuard restore([&previous] { ui::Dialogs::install(std::move(previous)); });
            std::unique_ptr<QWidget> window = action.open();
            press(window.get(), action.button);
            // Copied inside the block: reinstalling the previous dialogs hands this object back in
            // a discarded pointer, which destroys it.
            texts = adding->texts();
        }

        // Three dialogs: the input, the announced count and the result.
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[1], QStringLiteral("同时删除该设备故障记录3个!"));
        // Announced 3, deleted 4: the record added while the count was shown went too.
        EXPECT_TRUE(texts[2].startsWith(QStringLiteral("实际删除该设备故障记录4个\n已删除："))) << texts[2].toStdString();
        EXPECT_TRUE(texts[2].endsWith(QStringLiteral("及其故障记录 4 条（可在回收站恢复）"))) << texts[2].toStdString();
        EXPECT_EQ(test::recordsOfEquipment(QStringLiteral("A01")), 0);
        // Only B02's two records remain.
        EXPECT_EQ(d.database.count(QStringLiteral("故障登记表")), 2);
    }
}
