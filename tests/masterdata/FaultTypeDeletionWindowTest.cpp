/*
 * Checks deleting fault types from the catalogue together with the log records that carry the
 * type's name. The fixture adds four types, then seven records (four 漏油, two 异响, one O'Ring 老化,
 * none for 过热), and only then opens the window. Deleting one type goes through a typed 序号, a
 * message with the number of records removed, and a final recycle-bin notice; deleting all types
 * asks for confirmation first. Column 1's heading gains two trailing blanks after a reload, which
 * tells the tests whether the list was read again. A failure forced partway through the deletion
 * checks that both tables stay as they were.
 */
#include "masterdata/ui/FaultTypeDeletionWindow.h"

#include "widgets/Grid.h"

#include "DeletionTestSupport.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace quorin;

namespace {
// The 漏油 records fall on four days from this date; every other record uses this date itself.
const QDate kDay(2024, 5, 6);

// Types 漏油 (4 records), 异响 (2), 过热 (none), O'Ring 老化 (1); their 序号 are remembered.
struct FaultTypeDeletionFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    // These initializers call database, which works only because database is declared above them.
    // The four types are therefore added in this order.
    qint64 leak = database.addFaultType(QStringLiteral("漏油"));
    qint64 noise = database.addFaultType(QStringLiteral("异响"));
    qint64 heat = database.addFaultType(QStringLiteral("过热"));
    qint64 ring = database.addFaultType(QStringLiteral("O'Ring 老化"));
    std::unique_ptr<ui::FaultTypeDeletionWindow> window;
    ui::Grid *grid = nullptr;

    FaultTypeDeletionFixture()
    {
        for (int i = 0; i < 4; ++i)
            database.addRecord(kDay.addDays(i), QStringLiteral("A01"), QStringLiteral("漏油"), 1);
        database.addRecord(kDay, QStringLiteral("A01"), QStringLiteral("异响"), 2);
        database.addRecord(kDay, QStringLiteral("B02"), QStringLiteral("异响"), 2);
        database.addRecord(kDay, QStringLiteral("B02"), QStringLiteral("O'Ring 老化"), 3);
        // Opened after every record is added, so its first listing already includes them all.
        window = std::make_unique<ui::FaultTypeDeletionWindow>();
        grid = window->findChild<ui::Grid *>(QStringLiteral("MSHFlexGrid1"));
    }

    void click(const char *button) { window->findChild<QPushButton *>(QString::fromUtf8(button))->click(); }

    // Reads column 1 from row 1 down, skipping the headings.
    QStringList listedNames() const
    {
        QStringList names;
        for (int row = 1; row < grid->rows(); ++row)
            names << grid->text(row, 1);
        return names;
    }
};
} // namespace

TEST(FaultTypeDeletionWindow, OpensWithTheCatalogueAndItsHeadings)
{
    FaultTypeDeletionFixture f;
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("删除故障字段"));
    ASSERT_TRUE(f.grid);
    EXPECT_EQ(f.listedNames(), (QStringList{"漏油", "异响", "过热", "O'Ring 老化"}));
    EXPECT_EQ(f.grid->text(1, 0), QString::number(f.leak));
    // At first the headings have inner blanks but no trailing ones.
    EXPECT_EQ(f.grid->text(0, 0), QStringLiteral(" 序 号 "));
    EXPECT_EQ(f.grid->text(0, 1), QStringLiteral("设 备 故 障 字 段"));
    EXPECT_EQ(f.window->findChild<QPushButton *>(QStringLiteral("Command1"))->text(), QStringLiteral("删除故障类型"));
    EXPECT_EQ(f.window->findChild<QPushButton *>(QStringLiteral("Command3"))->text(), QStringLiteral("删除所有类型"));
    EXPECT_EQ(f.window->findChild<QPushButton *>(QStringLiteral("Command2"))->text(), QStringLiteral("退出"));
}

TEST(FaultTypeDeletionWindow, DeletesOneTypeByItsNumberWithTheRecordsOfItsName)
{
    const struct {
        const char *name; // the type whose 序号 is typed
        const char *pattern; // how it is typed: %1 is the number
        int count;
    } cases[] = {
        {"漏油", "%1", 4},
        {"异响", " %1 ", 2}, // blanks around a number do not change it
        {"过热", "%1", 0},   // the count is shown also when it is 0
        {"O'Ring 老化", "%1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FaultTypeDeletionFixture f;
        const QString name = QString::fromUtf8(c.name);
        // The 序号 is read back by name, so each case needs only the type's name.
        const qint64 id = test::scalar(QStringLiteral("select 序号 from 故障字段表 where 故障字段 = ?"), {name});
        const qint64 logBefore = f.database.count(QStringLiteral("故障登记表"));
        // Answers the input dialog. " %1 " puts blanks around the number to check they are
        // ignored.
        f.dialogs->inputReplies = {QString::fromUtf8(c.pattern).arg(id)};
        f.click("Command1");

        // Three dialogs in order: the input prompt, the count message, and the recycle-bin notice.
        ASSERT_EQ(f.dialogs->entries.size(), 3);
        EXPECT_EQ(f.dialogs->entries[0].kind, QStringLiteral("input"));
        EXPECT_EQ(f.dialogs->entries[0].title, QStringLiteral("删除故障字段"));
        EXPECT_EQ(f.dialogs->entries[0].text, QStringLiteral("请输入要删除的故障字段序号"));
        EXPECT_EQ(f.dialogs->entries[1].kind, QStringLiteral("message"));
        EXPECT_EQ(f.dialogs->entries[1].text, QStringLiteral("同时删除该设备故障记录%1个!").arg(c.count));
        EXPECT_EQ(f.dialogs->entries[2].text,
                  QStringLiteral("已删除：故障类型 %1 及其故障记录 %2 条（可在回收站恢复）").arg(name).arg(c.count));
        // Three of the four types remain.
        EXPECT_EQ(f.database.count(QStringLiteral("故障字段表")), 3);
        EXPECT_EQ(test::recordsOfType(name), 0);
        EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), logBefore - c.count);
        EXPECT_FALSE(f.listedNames().contains(name));
        // The trailing blanks show that the list was read again after the deletion.
        EXPECT_EQ(f.grid->text(0, 1), QStringLiteral("设 备 故 障 字 段  "));
    }
}

TEST(FaultTypeDeletionWindow, NumbersThatFindNoTypeOrAreNoWholeNumberDeleteNothing)
{
    const QString notANumber = QStringLiteral("请输入正确的故障字段序号（整数）");
    const struct {
        const char *typed;
        bool refused;  // the "not a whole number" message
        bool refreshed; // the list is read again (headings of the later moment)
    } cases[] = {
        {"0", false, true}, // OK on the untouched field looks for 0: only the headings change
        {"999", false, true},
        {"-1", false, true},
        {"", false, false}, // Cancel
        {"  ", false, false},
        {"abc", true, false},
        {"1.5", true, false},
        {"1 or 1=1", true, false},
        {"1; delete from 故障字段表", true, false},
        {"99999999999999999999999", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        FaultTypeDeletionFixture f;
        const QList<QVariantList> typesBefore = test::snapshot(QStringLiteral("故障字段表"));
        const QList<QVariantList> logBefore = test::snapshot(QStringLiteral("故障登记表"));
        f.dialogs->inputReplies = {QString::fromUtf8(c.typed)};
        f.click("Command1");

        // The input prompt always comes first; a refusal adds exactly one more text.
        QStringList expected{QStringLiteral("请输入要删除的故障字段序号")};
        if (c.refused)
            expected << notANumber;
        EXPECT_EQ(f.dialogs->texts(), expected);
        EXPECT_EQ(test::snapshot(QStringLiteral("故障字段表")), typesBefore);
        EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), logBefore);
        EXPECT_EQ(f.grid->text(0, 1),
                  c.refreshed ? QStringLiteral("设 备 故 障 字 段  ") : QStringLiteral("设 备 故 障 字 段"));
    }
}

TEST(FaultTypeDeletionWindow, DeletingAllTypesAsksFirstAndNoChangesNothing)
{
    FaultTypeDeletionFixture f;
    const QList<QVariantList> typesBefore = test::snapshot(QStringLiteral("故障字段表"));
    const QList<QVariantList> logBefore = test::snapshot(QStringLiteral("故障登记表"));
    f.dialogs->confirmReplies = {false};
    f.click("Command3");
    ASSERT_EQ(f.dialogs->entries.size(), 1);
    EXPECT_EQ(f.dialogs->entries[0].kind, QStringLiteral("confirm"));
    EXPECT_EQ(f.dialogs->entries[0].text, QStringLiteral("确定要删除所有故障类型及全部故障记录吗？（可在回收站恢复）"));
    EXPECT_EQ(test::snapshot(QStringLiteral("故障字段表")), typesBefore);
    EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), logBefore);
    // 5 rows: the heading row and the four types.
    EXPECT_EQ(f.grid->rows(), 5);

    f.dialogs->clear();
    f.dialogs->confirmReplies = {true};
    f.click("Command3");
    ASSERT_EQ(f.dialogs->texts().size(), 2);
    EXPECT_EQ(f.dialogs->texts()[0], QStringLiteral("确定要删除所有故障类型及全部故障记录吗？（可在回收站恢复）"));
    // Only the prefix with the 4 types is checked; the rest of the text is not compared.
    EXPECT_TRUE(f.dialogs->texts()[1].startsWith(QStringLiteral("已删除：全部故障类型 4 个及故障记录 ")))
        << f.dialogs->texts()[1].toStdString();
    EXPECT_EQ(f.database.count(QStringLiteral("故障字段表")), 0);
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_EQ(f.grid->rows(), 1);
    // No format string after this one: the column names are the headings.
    EXPECT_EQ(f.grid->text(0, 0), QStringLiteral("序号"));
    // The headings are now the plain column names, not the padded or blank-trailed forms seen
    // before.
    EXPECT_EQ(f.grid->text(0, 1), QStringLiteral("故障字段"));
}

TEST(FaultTypeDeletionWindow, AFailureInTheMiddleOfACascadeLeavesBothTablesAsTheyWere)
{
    const struct {
        const char *button;
        bool confirmed;
    } cases[] = {{"Command1", false}, {"Command3", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        FaultTypeDeletionFixture f;
        // The second of 漏油's four records cannot be deleted.
        test::failWhenDeletingRecord(test::scalar(
            QStringLiteral("select 序号 from 故障登记表 where 故障名称 = ? order by 序号 limit 1 offset 1"), {QStringLiteral("漏油")}));
        // The snapshots are taken after the failure is set up, so they hold the full data the
        // rollback must bring back.
        const QList<QVariantList> typesBefore = test::snapshot(QStringLiteral("故障字段表"));
        const QList<QVariantList> logBefore = test::snapshot(QStringLiteral("故障登记表"));
        f.dialogs->inputReplies = {QString::number(f.leak)};
        f.dialogs->confirmReplies = {c.confirmed};
        f.click(c.button);

        ASSERT_FALSE(f.dialogs->entries.isEmpty());
        // The last dialog must be an error; the tables must still match their snapshots.
        EXPECT_TRUE(db::isErrorMessage(f.dialogs->entries.last().text)) << f.dialogs->entries.last().text.toStdString();
        EXPECT_EQ(test::snapshot(QStringLiteral("故障字段表")), typesBefore);
        EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), logBefore);
        // The list still shows 漏油, so no half-deleted state reached the grid.
        EXPECT_TRUE(f.listedNames().contains(QStringLiteral("漏油")));
    }
}
