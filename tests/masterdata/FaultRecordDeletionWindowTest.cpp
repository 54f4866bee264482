/*
 * Checks the window that deletes fault log records one at a time or all at once. The fixture adds
 * records one day apart from 2024-01-01, with equipment A0, A1 and A2 in turn and fault time 0.5 +
 * i, and keeps their 序号 in ids in the order they were added. It then opens and shows the window;
 * open() replaces the window so that rows written straight to the database afterwards are read.
 * Tests cover the lazy grid, selection by click, by drag and by keyboard, the deletion messages, a
 * selection that is stale or already deleted, 序号 values above 16 and 32 bits, delete-all with its
 * confirmation, capped column widths with tooltips, and an unreadable database file.
 */
#include "masterdata/ui/FaultRecordDeletionWindow.h"

#include "widgets/Grid.h"

#include "DeletionTestSupport.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace quorin;

namespace {
// One message naming the record that went and that the recycle bin keeps it.
bool saysDeleted(const QStringList &texts)
{
    // True only for exactly one dialog whose text has both the deletion prefix and the recycle-bin
    // suffix. The part in between, which names the record, is not checked.
    return texts.size() == 1 && texts[0].startsWith(QStringLiteral("已删除：")) && texts[0].endsWith(QStringLiteral("（可在回收站恢复）"));
}
// Compared in full against the dialog text, so the wording must match exactly.
const QString kGone = QStringLiteral("该记录不存在或已被删除");
const QString kNoneSelected = QStringLiteral("请先选择要删除的故障记录");

struct FaultRecordDeletionFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    QList<qint64> ids;
    std::unique_ptr<ui::FaultRecordDeletionWindow> window;
    ui::Grid *grid = nullptr;

    // With the default 12 records, i = 11 gives date 2024-01-12 and equipment A2, because 11 % 3 =
    // 2.
    explicit FaultRecordDeletionFixture(int records = 12)
    {
        for (int i = 0; i < records; ++i)
            ids << database.addRecord(QDate(2024, 1, 1).addDays(i), QStringLiteral("A%1").arg(i % 3),
                                      QStringLiteral("漏油"), 0.5 + i);
        // Opens right away; tests that insert rows themselves call open() again afterwards.
        open();
    }

    void open()
    {
        // Assigning the new window destroys the old one, so grid is looked up again rather than
        // kept.
        window = std::make_unique<ui::FaultRecordDeletionWindow>();
        grid = window->findChild<ui::Grid *>(QStringLiteral("MSHFlexGrid1"));
        window->show(); // clicks need laid-out rows
    }

    // Looks the button up by object name on every call, so it reaches the current window even
    // after open().
    void click(const char *button) { window->findChild<QPushButton *>(QString::fromUtf8(button))->click(); }

    // The grid row that shows a 序号.
    int rowOf(qint64 id) const
    {
        // Starts at 1 to skip the heading row. Returns -1 once the 序号 is no longer listed, which
        // tests use to check that a row is gone.
        for (int row = 1; row < grid->rows(); ++row)
            if (grid->text(row, 0) == QString::number(id))
                return row;
        return -1;
    }
};
} // namespace

TEST(FaultRecordDeletionWindow, ShowsTheWholeLogLazilyUnderTheColumnNames)
{
    FaultRecordDeletionFixture f;
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("删除故障记录"));
    ASSERT_TRUE(f.grid);
    EXPECT_TRUE(f.grid->isLazy());
    // 13 rows: the heading row plus the 12 records.
    EXPECT_EQ(f.grid->rows(), 13);
    QStringList headings;
    for (int c = 0; c < f.grid->cols(); ++c)
        headings << f.grid->text(0, c);
    // The headings are the plain column names, with no padding added.
    EXPECT_EQ(headings, (QStringList{"序号", "日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"}));
    EXPECT_EQ(f.grid->text(1, 1), QStringLiteral("2024-01-01"));
    // No record is selected until a row is clicked.
    EXPECT_FALSE(f.window->selectedRecord());
}

TEST(FaultRecordDeletionWindow, DeletesTheClickedRecordOnceAndThenSaysItIsGone)
{
    FaultRecordDeletionFixture f;
    // Grid rows follow insertion order, so ids[11] is the record added last, dated 2024-01-12 with
    // equipment A2, as the expected message shows.
    const qint64 twelfth = f.ids[11];
    test::clickRow(f.grid, f.rowOf(twelfth));
    EXPECT_EQ(f.window->selectedRecord(), twelfth);
    EXPECT_EQ(f.grid->selectionBehavior(), QAbstractItemView::SelectRows);

    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("已删除：2024-01-12 白班 A2 漏油（可在回收站恢复）")});
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 11);
    EXPECT_EQ(f.rowOf(twelfth), -1);
    // 12 rows: the heading row plus the 11 records left.
    EXPECT_EQ(f.grid->rows(), 12);

    // The selection stays on the deleted record: a second press finds nothing and says so.
    f.dialogs->clear();
    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{kGone});
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 11);
}

TEST(FaultRecordDeletionWindow, WithoutASelectionOrWithAStaleOneNothingIsDeleted)
{
    FaultRecordDeletionFixture f;
    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{kNoneSelected});
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 12);

    // Another user deletes the selected record behind the window's back.
    test::clickRow(f.grid, 4);
    const qint64 selected = f.ids[3];
    ASSERT_EQ(f.window->selectedRecord(), selected);
    QString message;
    // Deletes the row directly, bypassing the window, so the window still holds the selection. A
    // count of 11 afterwards shows the window deleted nothing more.
    ASSERT_TRUE(db::ExecuteSql(QStringLiteral("delete from 故障登记表 where 序号 = ?"), {selected}, message));
    f.dialogs->clear();
    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{kGone});
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 11);
}

TEST(FaultRecordDeletionWindow, ADragSelectsTheRecordOfTheRowWhereItEnds)
{
    FaultRecordDeletionFixture f;
    // The drag ends on row 5, so ids[4] is selected. Row 3's record (ids[2]) must survive.
    test::dragRows(f.grid, 3, 5);
    EXPECT_EQ(f.window->selectedRecord(), f.ids[4]);
    f.click("Command1");
    EXPECT_TRUE(saysDeleted(f.dialogs->texts())) << f.dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(test::scalar(QStringLiteral("select count(*) from 故障登记表 where 序号 = ?"), {f.ids[4]}), 0);
    EXPECT_EQ(test::scalar(QStringLiteral("select count(*) from 故障登记表 where 序号 = ?"), {f.ids[2]}), 1);
}

TEST(FaultRecordDeletionWindow, RecordNumbersBeyondSixteenBitsAreSelectedAndDeleted)
{
    // Two ordinary records, then 序号 values of 40000 (beyond 32767) and 5 000 000 000 (beyond 32
    // bits) inserted directly.
    FaultRecordDeletionFixture f(2);
    QString message;
    const qint64 big = 40000;
    const qint64 huge = 5'000'000'000;
    for (qint64 id : {big, huge})
        ASSERT_TRUE(db::ExecuteSql(QStringLiteral("insert into 故障登记表 (序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                                  "values (?, '2024-02-01', '白班', 'A01', '漏油', 1, 1)"),
                                   {id}, message))
            << message.toStdString();
    // Reopens so the grid lists the rows inserted above.
    f.open();
    for (qint64 id : {big, huge}) {
        SCOPED_TRACE(id);
        f.dialogs->clear();
        test::clickRow(f.grid, f.rowOf(id));
        EXPECT_EQ(f.window->selectedRecord(), id);
        f.click("Command1");
        EXPECT_TRUE(saysDeleted(f.dialogs->texts())) << f.dialogs->texts().join(u'\n').toStdString();
        EXPECT_EQ(f.rowOf(id), -1);
    }
    // Only the two ordinary records remain after both large ones are deleted.
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 2);
}

TEST(FaultRecordDeletionWindow, DeletingAllAsksFirstAndNoChangesNothing)
{
    FaultRecordDeletionFixture f;
    // A copy of every row, used to show that answering No changes nothing at all.
    const QList<QVariantList> before = test::snapshot(QStringLiteral("故障登记表"));
    // Queued answer for the next confirmation dialog; false answers No.
    f.dialogs->confirmReplies = {false};
    f.click("Command3");
    EXPECT_EQ(f.dialogs->entries.size(), 1);
    EXPECT_EQ(f.dialogs->entries.value(0).kind, QStringLiteral("confirm"));
    EXPECT_EQ(f.dialogs->entries.value(0).text, QStringLiteral("确定要删除全部故障记录吗？（可在回收站恢复）"));
    EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), before);
    EXPECT_EQ(f.grid->rows(), 13);

    f.dialogs->clear();
    f.dialogs->confirmReplies = {true};
    f.click("Command3");
    EXPECT_EQ(f.dialogs->texts(), (QStringList{QStringLiteral("确定要删除全部故障记录吗？（可在回收站恢复）"),
                                               QStringLiteral("已删除：全部故障记录 12 条（可在回收站恢复）")}));
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
    // Only the heading row remains, and it still shows the column names.
    EXPECT_EQ(f.grid->rows(), 1);
    EXPECT_EQ(f.grid->text(0, 0), QStringLiteral("序号"));
}

namespace {
// The modifier defaults to none, so a case lists only the key.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Sends only key presses, with no releases, and sendEvent delivers each one before the next is
// sent.
void pressKeys(ui::Grid *grid, const QList<KeyPress> &keys)
{
    for (const KeyPress &k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QApplication::sendEvent(grid, &press);
    }
}
} // namespace

TEST(FaultRecordDeletionWindow, KeyboardMovesPickTheHighlightedRecord)
{
    // Every case starts on row 5. ↓↓ reaches 7, ↑ reaches 4, Ctrl+End reaches the last of the 30
    // records, Ctrl+Home reaches 1, Ctrl+↓ moves down one row, and End stays on row 5.
    const struct {
        const char *moves;
        QList<KeyPress> keys;
        int row; // the grid row highlighted afterwards; 0: wherever a page move lands, not the start
    } cases[] = {
        {"↓ ↓", {{Qt::Key_Down}, {Qt::Key_Down}}, 7},
        {"↑", {{Qt::Key_Up}}, 4},
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}, 30},
        {"Ctrl+Home", {{Qt::Key_Home, Qt::ControlModifier}}, 1},
        {"Ctrl+↓", {{Qt::Key_Down, Qt::ControlModifier}}, 6},
        {"End (same row, last column)", {{Qt::Key_End}}, 5},
        {"Page Down", {{Qt::Key_PageDown}}, 0},
        {"Page Down, Page Up, ↓", {{Qt::Key_PageDown}, {Qt::Key_PageUp}, {Qt::Key_Down}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moves);
        // A fresh set of 30 records for each case, so every deletion leaves 29.
        FaultRecordDeletionFixture f(30);
        test::clickRow(f.grid, 5);
        ASSERT_EQ(f.window->selectedRecord(), f.ids[4]);
        pressKeys(f.grid, c.keys);

        const int highlighted = f.grid->highlightedRow();
        if (c.row > 0)
            EXPECT_EQ(highlighted, c.row);
        else
            EXPECT_NE(highlighted, 0);
        // Needed before indexing ids with highlighted - 1; a result of 0 or -1 would read outside
        // the list.
        ASSERT_GE(highlighted, 1);
        const qint64 shown = f.ids[highlighted - 1];
        EXPECT_EQ(f.window->selectedRecord(), shown);

        f.click("Command1");
        EXPECT_TRUE(saysDeleted(f.dialogs->texts())) << f.dialogs->texts().join(u'\n').toStdString();
        EXPECT_EQ(test::scalar(QStringLiteral("select count(*) from 故障登记表 where 序号 = ?"), {shown}), 0);
        EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 29);
    }
}

TEST(FaultRecordDeletionWindow, ALongCellKeepsItsColumnNarrowAndShowsItsTextAsATooltip)
{
    FaultRecordDeletionFixture f(3);
    // A 300-character shift text, long enough to pass the column width limit.
    const QString longShift = QString(300, u'班');
    // This is the fourth record, so it lands in grid row 4 after the reopen.
    f.database.addRecord(QDate(2024, 2, 1), QStringLiteral("A01"), QStringLiteral("漏油"), 1, 1, longShift);
    f.open();
    const int shiftColumn = 2;
    const int width = f.grid->columnWidth(shiftColumn);
    // The width is capped by the window's limit but never narrower than the 班次 heading.
    EXPECT_LE(width, f.window->columnWidthLimit());
    EXPECT_GE(width, f.grid->headingWidth(QStringLiteral("班次")));
    // Only a cell whose text is cut shows a tooltip; row 1's short shift text shows none.
    EXPECT_EQ(f.grid->cellToolTip(4, shiftColumn), longShift);
    EXPECT_TRUE(f.grid->cellToolTip(1, shiftColumn).isEmpty());
    EXPECT_EQ(f.grid->textElideMode(), Qt::ElideRight);
    // The short columns still fit their contents.
    EXPECT_TRUE(f.grid->cellToolTip(1, 1).isEmpty());
}

TEST(FaultRecordDeletionWindow, AnUnreadableFileSaysWhyInsteadOfNoQuery)
{
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    // Overwrites the test database's file with 4096 bytes of 'x', so opening it as SQLite fails
    // with "file is not a database".
    QFile file(database.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    db::setApplicationDataFile(database.path());

    // Building the window is enough to trigger the single error dialog; no click is needed.
    ui::FaultRecordDeletionWindow window;
    ASSERT_EQ(dialogs->entries.size(), 1);
    EXPECT_TRUE(db::isErrorMessage(dialogs->entries[0].text)) << dialogs->entries[0].text.toStdString();
    EXPECT_TRUE(dialogs->entries[0].text.contains(QStringLiteral("file is not a database")))
        << dialogs->entries[0].text.toStdString();
}
