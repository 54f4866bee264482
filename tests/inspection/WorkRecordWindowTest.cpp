// 维修作业登记 and 登记完成: work entered, listed lazily under filters that act as they change,
// deleted; a finished sheet registered from the due list, which then changes.
#include "DueFixture.h"

#include "db/DataStore.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionSettings.h"
#include "inspection/WorkRecords.h"
#include "inspection/ui/InspectionWindow.h"
#include "inspection/ui/WorkEntryForm.h"
#include "inspection/ui/WorkRecordWindow.h"
#include "support/RecordingDialogs.h"
#include "widgets/EditableCombo.h"
#include "widgets/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

class WorkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings go to a file in this test's temporary directory rather than wherever the
        // program keeps them; TearDown passes an empty path when the test ends.
        inspection::useSettingsFile(m_settings.filePath(QStringLiteral("quorin.ini")));
        test::addDueFixture(m_database);
    }
    void TearDown() override { inspection::useSettingsFile({}); }

    // Finds a child by object name. A missing one is a non-fatal failure that names it and yields
    // null, so a test that must go on with the child asserts on the result first.
    template <typename T>
    static T *child(QWidget &parent, const char *name)
    {
        T *found = parent.findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTemporaryDir m_settings;
    test::TestDatabase m_database;
    // Replaces the dialogs for the fixture's lifetime: tests script the replies and read back
    // every message shown.
    test::RecordingDialogs::Installed m_dialogs;
};

// Waits (a minute at most) until the list the window asked for is shown.
bool waitForList(ui::InspectionWindow &window)
{
    // Only a window still searching needs to wait: a local event loop runs until listShown fires
    // or a minute passes, and the result tells the two apart by asking again.
    if (window.isSearching()) {
        QEventLoop loop;
        QObject::connect(&window, &ui::InspectionWindow::listShown, &loop, &QEventLoop::quit);
        // The timer's context is the loop, so it is dropped with the loop and cannot fire into a
        // later test.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !window.isSearching();
}

} // namespace

TEST_F(WorkWindowTest, EntersListsFiltersAndDeletes)
{
    ui::WorkRecordWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("frm维修作业"));
    ui::Grid *list = child<ui::Grid>(window, ui::WorkRecordWindow::kList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isLazy());
    // Row 0 holds the headers, so one row means an empty list.
    EXPECT_EQ(list->rows(), 1);

    ui::WorkEntryForm *form = window.form();
    child<QDateEdit>(*form, ui::WorkEntryForm::kDateBox)->setDate(QDate(2024, 6, 1));
    child<QComboBox>(*form, ui::WorkEntryForm::kEquipmentBox)->setCurrentText(QStringLiteral("E01"));
    child<QComboBox>(*form, ui::WorkEntryForm::kFaultTypeBox)->setCurrentText(QStringLiteral("三次失效"));
    child<QComboBox>(*form, ui::WorkEntryForm::kActionBox)->setCurrentText(QStringLiteral("预防更换"));
    // The usual result follows the action.
    EXPECT_EQ(child<QComboBox>(*form, ui::WorkEntryForm::kResultBox)->currentText(), QStringLiteral("已处理"));
    child<QLineEdit>(*form, ui::WorkEntryForm::kByBox)->setText(QStringLiteral("张三"));
    child<QPushButton>(*form, ui::WorkEntryForm::kSaveButton)->click();
    // Any dialog here would mean the save was refused; its texts are printed with the failure.
    ASSERT_TRUE(m_dialogs->entries.isEmpty()) << m_dialogs->texts().join(u';').toStdString();

    child<QComboBox>(*form, ui::WorkEntryForm::kEquipmentBox)->setCurrentText(QStringLiteral("E02"));
    child<QComboBox>(*form, ui::WorkEntryForm::kFaultTypeBox)->setCurrentText(QStringLiteral("合并重复"));
    child<QComboBox>(*form, ui::WorkEntryForm::kActionBox)->setCurrentText(QStringLiteral("点检"));
    child<QPushButton>(*form, ui::WorkEntryForm::kSaveButton)->click();
    // The second entry keeps the form's date of 1 June; the list now shows the headers and both
    // entries.
    ASSERT_EQ(list->rows(), 3);
    EXPECT_EQ(list->text(0, 4), QStringLiteral("作业"));
    EXPECT_EQ(list->text(1, 2), QStringLiteral("E02")); // same day: the later entry first
    // Choosing 点检 filled in 正常 as its usual result.
    EXPECT_EQ(list->text(1, 5), QStringLiteral("正常"));
    EXPECT_EQ(list->text(2, 4), QStringLiteral("预防更换"));
    EXPECT_EQ(list->text(2, 6), QStringLiteral("张三"));

    // A refused form says why and saves nothing.
    child<QComboBox>(*form, ui::WorkEntryForm::kEquipmentBox)->setCurrentText(QString());
    child<QPushButton>(*form, ui::WorkEntryForm::kSaveButton)->click();
    EXPECT_EQ(m_dialogs->texts(), QStringList{QStringLiteral("请输入设备编号")});
    EXPECT_EQ(m_database.count(QStringLiteral("维修作业表")), 2);

    // Filters act as they change, without a button.
    child<QComboBox>(window, ui::WorkRecordWindow::kEquipmentFilter)->setCurrentText(QStringLiteral("e01"));
    ASSERT_EQ(list->rows(), 2);
    EXPECT_EQ(list->text(1, 2), QStringLiteral("E01"));
    child<QComboBox>(window, ui::WorkRecordWindow::kEquipmentFilter)->setCurrentText(QString());
    child<QCheckBox>(window, ui::WorkRecordWindow::kPeriodBox)->setChecked(true);
    // Both entries are dated 1 June, outside 2 to 30 June, so only the header row is left.
    child<QDateEdit>(window, ui::WorkRecordWindow::kFromBox)->setDate(QDate(2024, 6, 2));
    child<QDateEdit>(window, ui::WorkRecordWindow::kToBox)->setDate(QDate(2024, 6, 30));
    EXPECT_EQ(list->rows(), 1);
    child<QCheckBox>(window, ui::WorkRecordWindow::kPeriodBox)->setChecked(false);
    ASSERT_EQ(list->rows(), 3);

    // Deleting asks first; No keeps the record.
    m_dialogs->clear();
    // Row 2 is the earlier E01 entry, so E02 is what remains afterwards.
    list->setCurrentCell(2, 0);
    // With no confirm reply scripted the question is refused, and the count stays 2.
    child<QPushButton>(window, ui::WorkRecordWindow::kDeleteButton)->click();
    EXPECT_EQ(m_database.count(QStringLiteral("维修作业表")), 2);
    m_dialogs->confirmReplies = {true};
    child<QPushButton>(window, ui::WorkRecordWindow::kDeleteButton)->click();
    EXPECT_EQ(m_database.count(QStringLiteral("维修作业表")), 1);
    // What went is said, and the recycle bin keeps it.
    EXPECT_TRUE(m_dialogs->texts().last().startsWith(QStringLiteral("已删除："))) << m_dialogs->texts().last().toStdString();
    EXPECT_TRUE(m_dialogs->texts().last().endsWith(QStringLiteral("（可在回收站恢复）")));
    EXPECT_EQ(m_database.count(QStringLiteral("维修作业表_回收站")), 1);
    ASSERT_EQ(list->rows(), 2);
    EXPECT_EQ(list->text(1, 2), QStringLiteral("E02"));
}

TEST_F(WorkWindowTest, TwoRowsRegisteredAsDoneFromTheDueListChangeIt)
{
    const QDate today = test::dueFixtureToday();
    ui::InspectionWindow window(today);
    ASSERT_TRUE(waitForList(window));
    const QList<inspection::DueRow> before = window.rows();
    QList<int> overdue;
    // Takes the first two overdue rows in list order, remembering their row indexes.
    for (int i = 0; i < before.size() && overdue.size() < 2; ++i) {
        if (before[i].status == inspection::DueStatus::Overdue)
            overdue << i;
    }
    ASSERT_EQ(overdue.size(), 2);
    ui::Grid *list = window.findChild<ui::Grid *>(QString::fromUtf8(ui::InspectionWindow::kDueList));
    list->selectRow(overdue[0]);
    // selectRow replaces the selection, so the second row is added with Select | Rows to leave
    // both selected.
    list->selectionModel()->select(list->model()->index(overdue[1], 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QDialog *dialog = window.registerDone();
    ASSERT_NE(dialog, nullptr);
    auto *form = dialog->findChild<ui::WorkEntryForm *>();
    ASSERT_NE(form, nullptr);
    // The form proposes one record per selected row, in list order, dated today as an inspection
    // found normal.
    const QList<inspection::WorkRecord> proposed = form->records();
    ASSERT_EQ(proposed.size(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(proposed[k].date, today);
        EXPECT_EQ(proposed[k].equipmentNo, before[overdue[k]].equipmentNo);
        EXPECT_EQ(proposed[k].faultType, before[overdue[k]].faultType);
        EXPECT_EQ(proposed[k].action, QStringLiteral("点检"));
        EXPECT_EQ(proposed[k].result, QStringLiteral("正常"));
    }
    int saved = 0;
    // Connected before the click so the count the form reports on saving is caught.
    QObject::connect(form, &ui::WorkEntryForm::saved, [&saved](int count) { saved += count; });
    form->findChild<QPushButton *>(QString::fromUtf8(ui::WorkEntryForm::kSaveButton))->click();
    ASSERT_EQ(saved, 2);
    EXPECT_EQ(m_database.count(QStringLiteral("维修作业表")), 2);
    // Checked before waiting: saving has already started a new search.
    ASSERT_TRUE(window.isSearching()); // the list is found again
    ASSERT_TRUE(waitForList(window));

    // Looked at today and found sound: not overdue, due again one lead time on.
    const inspection::DueParameters shown = window.parameters();
    int overdueAfter = 0;
    for (const inspection::DueRow &row : window.rows()) {
        overdueAfter += row.status == inspection::DueStatus::Overdue;
        for (const int i : overdue) {
            if (row.equipmentNo == before[i].equipmentNo && row.faultType == before[i].faultType) {
                EXPECT_EQ(row.inspectBy, today.addDays(shown.leadDays)) << row.faultType.toStdString();
                EXPECT_EQ(row.status, inspection::DueStatus::Upcoming);
            }
        }
    }
    int overdueBefore = 0;
    for (const inspection::DueRow &row : before)
        overdueBefore += row.status == inspection::DueStatus::Overdue;
    // Exactly two fewer overdue rows: registering touched no other pair.
    EXPECT_EQ(overdueAfter, overdueBefore - 2);

    // Nothing selected: the window says so.
    list->clearSelection();
    // With nothing selected no dialog opens, and the message below is shown instead.
    EXPECT_EQ(window.registerDone(), nullptr);
    EXPECT_EQ(m_dialogs->texts().last(), QStringLiteral("请先选中已完成的点检项目"));
}
