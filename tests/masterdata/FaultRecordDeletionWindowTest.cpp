#include "masterdata/ui/FaultRecordDeletionWindow.h"

#include "widgets/Grid.h"

#include "DeletionTestSupport.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace quorin;

namespace {
const QString kDeleted = QStringLiteral("该记录已删除");
const QString kGone = QStringLiteral("该记录不存在或已被删除");
const QString kNoneSelected = QStringLiteral("请先选择要删除的故障记录");

struct FaultRecordDeletionFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    QList<qint64> ids;
    std::unique_ptr<ui::FaultRecordDeletionWindow> window;
    ui::Grid *grid = nullptr;

    explicit FaultRecordDeletionFixture(int records = 12)
    {
        for (int i = 0; i < records; ++i)
            ids << database.addRecord(QDate(2024, 1, 1).addDays(i), QStringLiteral("A%1").arg(i % 3),
                                      QStringLiteral("漏油"), 0.5 + i);
        open();
    }

    void open()
    {
        window = std::make_unique<ui::FaultRecordDeletionWindow>();
        grid = window->findChild<ui::Grid *>(QStringLiteral("MSHFlexGrid1"));
        window->show(); // clicks need laid-out rows
    }

    void click(const char *button) { window->findChild<QPushButton *>(QString::fromUtf8(button))->click(); }

    // The grid row that shows a 序号.
    int rowOf(qint64 id) const
    {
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
    EXPECT_EQ(f.grid->rows(), 13);
    QStringList headings;
    for (int c = 0; c < f.grid->cols(); ++c)
        headings << f.grid->text(0, c);
    EXPECT_EQ(headings, (QStringList{"序号", "日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"}));
    EXPECT_EQ(f.grid->text(1, 1), QStringLiteral("2024-01-01"));
    EXPECT_FALSE(f.window->selectedRecord());
}

TEST(FaultRecordDeletionWindow, DeletesTheClickedRecordOnceAndThenSaysItIsGone)
{
    FaultRecordDeletionFixture f;
    const qint64 twelfth = f.ids[11];
    test::clickRow(f.grid, f.rowOf(twelfth));
    EXPECT_EQ(f.window->selectedRecord(), twelfth);
    EXPECT_EQ(f.grid->selectionBehavior(), QAbstractItemView::SelectRows);

    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{kDeleted});
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 11);
    EXPECT_EQ(f.rowOf(twelfth), -1);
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
    ASSERT_TRUE(db::ExecuteSql(QStringLiteral("delete from 故障登记表 where 序号 = ?"), {selected}, message));
    f.dialogs->clear();
    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{kGone});
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 11);
}

TEST(FaultRecordDeletionWindow, ADragSelectsTheRecordOfTheRowWhereItEnds)
{
    FaultRecordDeletionFixture f;
    test::dragRows(f.grid, 3, 5);
    EXPECT_EQ(f.window->selectedRecord(), f.ids[4]);
    f.click("Command1");
    EXPECT_EQ(f.dialogs->texts(), QStringList{kDeleted});
    EXPECT_EQ(test::scalar(QStringLiteral("select count(*) from 故障登记表 where 序号 = ?"), {f.ids[4]}), 0);
    EXPECT_EQ(test::scalar(QStringLiteral("select count(*) from 故障登记表 where 序号 = ?"), {f.ids[2]}), 1);
}

TEST(FaultRecordDeletionWindow, RecordNumbersBeyondSixteenBitsAreSelectedAndDeleted)
{
    FaultRecordDeletionFixture f(2);
    QString message;
    const qint64 big = 40000;
    const qint64 huge = 5'000'000'000;
    for (qint64 id : {big, huge})
        ASSERT_TRUE(db::ExecuteSql(QStringLiteral("insert into 故障登记表 (序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                                  "values (?, '2024-02-01', '白班', 'A01', '漏油', 1, 1)"),
                                   {id}, message))
            << message.toStdString();
    f.open();
    for (qint64 id : {big, huge}) {
        SCOPED_TRACE(id);
        f.dialogs->clear();
        test::clickRow(f.grid, f.rowOf(id));
        EXPECT_EQ(f.window->selectedRecord(), id);
        f.click("Command1");
        EXPECT_EQ(f.dialogs->texts(), QStringList{kDeleted});
        EXPECT_EQ(f.rowOf(id), -1);
    }
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 2);
}

TEST(FaultRecordDeletionWindow, DeletingAllAsksFirstAndNoChangesNothing)
{
    FaultRecordDeletionFixture f;
    const QList<QVariantList> before = test::snapshot(QStringLiteral("故障登记表"));
    f.dialogs->confirmReplies = {false};
    f.click("Command3");
    EXPECT_EQ(f.dialogs->entries.size(), 1);
    EXPECT_EQ(f.dialogs->entries.value(0).kind, QStringLiteral("confirm"));
    EXPECT_EQ(f.dialogs->entries.value(0).text, QStringLiteral("确定要删除全部故障记录吗？此操作不可恢复。"));
    EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), before);
    EXPECT_EQ(f.grid->rows(), 13);

    f.dialogs->clear();
    f.dialogs->confirmReplies = {true};
    f.click("Command3");
    EXPECT_EQ(f.dialogs->entries.size(), 1);
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_EQ(f.grid->rows(), 1);
    EXPECT_EQ(f.grid->text(0, 0), QStringLiteral("序号"));
}
