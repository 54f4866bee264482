/*
 * Tests the equipment deletion window, which lists the register, asks for a number, announces how
 * many fault records will go with it, then deletes the equipment and its records together and
 * reports what went. Each test builds a fixture holding four equipment with known record counts
 * plus one record of an unregistered number, opens the window on it and finds its grid. Dialogs
 * are replaced by recorders that return scripted replies and keep every text shown, so each step
 * the user sees is checked in order. The cases cover the opening texts, how typed numbers match,
 * rollback when one record delete fails, and that no write lock is held while a message is up.
 */
#include "masterdata/ui/EquipmentDeletionWindow.h"

#include "widgets/Grid.h"

#include "DeletionTestSupport.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace quorin;

namespace {
const QDate kDay(2024, 3, 1);

// A01 with 5 records, B02 without, 0 with 1, O'Brien with 2; plus one record of an equipment that
// is not in the register.
struct EquipmentDeletionFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::EquipmentDeletionWindow> window;
    ui::Grid *grid = nullptr;

    EquipmentDeletionFixture()
    {
        database.addEquipment(QStringLiteral("A01"), QStringLiteral("数控车床"));
        database.addEquipment(QStringLiteral("B02"), QStringLiteral("铣床"));
        database.addEquipment(QStringLiteral("0"), QStringLiteral("零号机"));
        database.addEquipment(QStringLiteral("O'Brien"), QStringLiteral("进口磨床"));
        for (int i = 0; i < 5; ++i)
            database.addRecord(kDay.addDays(i), QStringLiteral("A01"), QStringLiteral("漏油"), 1.5);
        database.addRecord(kDay, QStringLiteral("0"), QStringLiteral("漏油"), 2);
        database.addRecord(kDay, QStringLiteral("O'Brien"), QStringLiteral("异响"), 1);
        database.addRecord(kDay, QStringLiteral("O'Brien"), QStringLiteral("异响"), 1);
        // Z99 is in no register entry; its record must outlive every deletion below.
        database.addRecord(kDay, QStringLiteral("Z99"), QStringLiteral("异响"), 1);
        window = std::make_unique<ui::EquipmentDeletionWindow>();
        grid = window->findChild<ui::Grid *>(QStringLiteral("MSHFlexGrid1"));
    }

    void clickDelete() { window->findChild<QPushButton *>(QStringLiteral("cmd_del"))->click(); }

    QStringList listedNumbers() const
    {
        QStringList numbers;
        // Row 0 holds the headers and column 1 the numbers.
        for (int row = 1; row < grid->rows(); ++row)
            numbers << grid->text(row, 1);
        return numbers;
    }
};
} // namespace

TEST(EquipmentDeletionWindow, OpensWithTheListWholeRowSelectionAndItsTexts)
{
    EquipmentDeletionFixture f;
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("删除设备"));
    EXPECT_EQ(f.window->objectName(), QStringLiteral("frmsbdel"));
    ASSERT_TRUE(f.grid);
    // Listed in the order added, including the number 0 and the one with a quote.
    EXPECT_EQ(f.listedNumbers(), (QStringList{"A01", "B02", "0", "O'Brien"}));
    EXPECT_EQ(f.grid->text(0, 0), QStringLiteral(" 序 号 "));
    EXPECT_EQ(f.grid->text(0, 2), QStringLiteral("  设    备    名    称      "));
    EXPECT_EQ(f.grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(f.window->findChild<QPushButton *>(QStringLiteral("Command1"))->text(), QStringLiteral("退出"));
    bool warned = false;
    for (const QLabel *label : f.window->findChildren<QLabel *>())
        warned |= label->text() == QStringLiteral("注意:删除设备的同时,也会删除该设备的历史故障记录");
    EXPECT_TRUE(warned);
}

TEST(EquipmentDeletionWindow, DeletesTheTypedEquipmentWithAllItsRecords)
{
    const struct {
        const char *typed;  // the dialog's reply
        const char *gone;   // the equipment that disappears, or nullptr
        int count;          // the count shown, or -1 for no message
    } cases[] = {
        {"A01", "A01", 5},
        {"a01", "A01", 5},         // letter case ignored, as everywhere for numbers
        {"B02", "B02", 0},         // the count is shown also when it is 0
        {"0", "0", 1},             // OK on the untouched field looks for the number 0
        {"O'Brien", "O'Brien", 2}, // a quote is text like any other
        {" A01", nullptr, -1},     // typed text is not trimmed: a leading blank finds nothing
        {"A01 ", nullptr, -1},
        {"X77", nullptr, -1},      // a number nobody has: no message
        {"", nullptr, -1},         // Cancel
        {"   ", nullptr, -1},
    };
    // A fresh fixture per case, so every deletion starts from the same nine records.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EquipmentDeletionFixture f;
        const QList<QVariantList> logBefore = test::snapshot(QStringLiteral("故障登记表"));
        f.dialogs->inputReplies = {QString::fromUtf8(c.typed)};
        f.clickDelete();

        // Whatever is typed, the input dialog comes first with the window's title and prompt.
        ASSERT_GE(f.dialogs->entries.size(), 1);
        EXPECT_EQ(f.dialogs->entries[0].kind, QStringLiteral("input"));
        EXPECT_EQ(f.dialogs->entries[0].title, QStringLiteral("删除设备"));
        EXPECT_EQ(f.dialogs->entries[0].text, QStringLiteral("请输入并确认要删除的设备编号"));
        // No match: only the input dialog is shown, and neither table nor list changes.
        if (!c.gone) {
            EXPECT_EQ(f.dialogs->entries.size(), 1);
            EXPECT_EQ(f.database.count(QStringLiteral("设备信息表")), 4);
            EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), logBefore);
            EXPECT_EQ(f.listedNumbers().size(), 4);
            continue;
        }
        const QString gone = QString::fromUtf8(c.gone);
        // A match gives three dialogs: input, count, result.
        ASSERT_EQ(f.dialogs->entries.size(), 3);
        EXPECT_EQ(f.dialogs->entries[1].kind, QStringLiteral("message"));
        EXPECT_EQ(f.dialogs->entries[1].title, QStringLiteral("Quorin"));
        EXPECT_EQ(f.dialogs->entries[1].text, QStringLiteral("同时删除该设备故障记录%1个!").arg(c.count));
        // The report names the number as registered: typed a01 is reported as A01.
        EXPECT_EQ(f.dialogs->entries[2].text,
                  QStringLiteral("已删除：设备 %1 及其故障记录 %2 条（可在回收站恢复）").arg(gone).arg(c.count));
        EXPECT_EQ(f.database.count(QStringLiteral("设备信息表")), 3);
        EXPECT_EQ(test::recordsOfEquipment(gone), 0);
        // With A01, nine records before less five gives four.
        EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), logBefore.size() - c.count);
        EXPECT_FALSE(f.listedNumbers().contains(gone));
        EXPECT_EQ(f.listedNumbers().size(), 3);
    }
}

TEST(EquipmentDeletionWindow, AFailureInTheMiddleOfTheCascadeLeavesBothTablesAsTheyWere)
{
    EquipmentDeletionFixture f;
    // The third of A01's five records cannot be deleted.
    const qint64 third = test::scalar(
        QStringLiteral("select 序号 from 故障登记表 where 设备编号 = ? order by 序号 limit 1 offset 2"), {QStringLiteral("A01")});
    test::failWhenDeletingRecord(third);
    const QList<QVariantList> equipmentBefore = test::snapshot(QStringLiteral("设备信息表"));
    const QList<QVariantList> logBefore = test::snapshot(QStringLiteral("故障登记表"));

    f.dialogs->inputReplies = {QStringLiteral("A01")};
    f.clickDelete();

    // The count is still announced before the delete fails; the third dialog is the error.
    ASSERT_EQ(f.dialogs->entries.size(), 3);
    EXPECT_EQ(f.dialogs->entries[1].text, QStringLiteral("同时删除该设备故障记录5个!"));
    EXPECT_TRUE(db::isErrorMessage(f.dialogs->entries[2].text)) << f.dialogs->entries[2].text.toStdString();
    EXPECT_EQ(test::snapshot(QStringLiteral("设备信息表")), equipmentBefore);
    EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), logBefore);
    // The list still shows A01, matching the unchanged table.
    EXPECT_TRUE(f.listedNumbers().contains(QStringLiteral("A01")));
}

namespace {
// Answers like the recorder, and while the count message is open checks that another user could
// still start writing: the deletion must not hold the write lock yet.
class LockProbingDialogs : public test::RecordingDialogs {
public:
    explicit LockProbingDialogs(QString path) : m_path(std::move(path)) {}

    void message(QWidget *parent, const QString &text) override
    {
        RecordingDialogs::message(parent, text);
        const QString name = QStringLiteral("lock_probe");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(m_path);
            // A zero busy timeout makes a locked database fail at once instead of waiting.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QSqlQuery query(other);
            // BEGIN IMMEDIATE takes SQLite's reserved lock, which it cannot get while another
            // connection is writing; success is recorded as writable, then rolled back.
            writableWhileShown << (other.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            query.exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        // The connection and query live in the inner block so they are gone before removeDatabase,
        // which needs no handle to that connection still alive.
        QSqlDatabase::removeDatabase(name);
    }

    // One entry per message shown, in order.
    QList<bool> writableWhileShown;

private:
    QString m_path;
};
} // namespace

TEST(EquipmentDeletionWindow, TheCountIsShownBeforeTheDeletionTakesTheWriteLock)
{
    EquipmentDeletionFixture f;
    // Once installed it is owned by the dialog system.
    auto *probe = new LockProbingDialogs(f.database.path());
    probe->inputReplies = {QStringLiteral("A01")};
    std::unique_ptr<ui::Dialogs> previous = ui::Dialogs::install(std::unique_ptr<ui::Dialogs>(probe));
    f.clickDelete();
    // Copied before reinstalling: reinstalling hands the probe back in a discarded pointer, which
    // destroys it.
    const QList<bool> writable = probe->writableWhileShown;
    const QStringList texts = probe->texts();
    ui::Dialogs::install(std::move(previous));

    EXPECT_EQ(texts.value(1), QStringLiteral("同时删除该设备故障记录5个!"));
    // The count before the deletion, what went after it: no write lock is held while either is shown.
    EXPECT_EQ(writable, (QList<bool>{true, true}));
    // The probe checks only lock state; the deletion itself still completes.
    EXPECT_EQ(test::recordsOfEquipment(QStringLiteral("A01")), 0);
}
