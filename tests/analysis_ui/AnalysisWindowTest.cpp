/*
 * Drives the maintenance cycle analysis window through its named child widgets against a test
 * database, with dialogs recorded instead of shown. The fixture builds the window with open()
 * after the data is added, and the lists then show that data. Tests select list entries, press
 * run, and read the result grid, which has a heading row and then one row per fault type. They
 * cover the initial state, the select-all toggle, progress reporting during a run, refusals of bad
 * input, sorting with row striping, printing, CSV export, and agreement with the shared cycle
 * fixture.
 */
#include "analysis/ui/AnalysisWindow.h"

#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"

#include "CycleFixture.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Members are destroyed in reverse order, so the window goes first, before the dialog recorder and
// the database it may still use.
struct AnalysisWindowFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::AnalysisWindow> window;

    // Looks a child up by object name; a name the window lacks gives a null pointer.
    template <typename T> T *find(const char *name) { return window->findChild<T *>(QString::fromUtf8(name)); }
    void open() { window = std::make_unique<ui::AnalysisWindow>(); }
    ui::Grid *result() { return find<ui::Grid>(ui::AnalysisWindow::kResultGrid); }
    // Reads the nine cells of grid row r; row 0 holds the headings.
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < 9; ++c)
            cells << result()->text(r, c);
        return cells;
    }
    // Sets each item's selection to whether its text is named, so any item not named ends up
    // deselected.
    void select(const char *list, const QStringList &texts)
    {
        auto *widget = find<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i)
            widget->item(i)->setSelected(texts.contains(widget->item(i)->text()));
    }
    // The fault type F of the worked example on equipment A and B.
    void workedExample()
    {
        database.addEquipment(QStringLiteral("A"), QStringLiteral("车床"));
        database.addEquipment(QStringLiteral("B"), QStringLiteral("铣床"));
        database.addFaultType(QStringLiteral("F"));
        const struct {
            const char *equipment;
            int day;
            double hours;
        } records[] = {{"A", 1, 2}, {"A", 2, 1}, {"A", 10, 3}, {"A", 20, 4}, {"B", 5, 5}, {"B", 15, 6}};
        // Each record is one fault of type F on the given day of one month, with the given hours.
        // Equipment A gets four records and B gets two.
        for (const auto &r : records)
            database.addRecord(QDate(2024, 1, r.day), QString::fromUtf8(r.equipment), QStringLiteral("F"), r.hours);
    }
};

} // namespace

TEST(AnalysisWindow, LoadState)
{
    AnalysisWindowFixture f;
    for (const char *number : {"C3", "a2", "B1"})
        f.database.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
    for (const char *type : {"轴承磨损", "电机过热", "液压泄漏"})
        f.database.addFaultType(QString::fromUtf8(type));
    f.open();
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("预防维修周期分析"));
    // The end date starts at today, so this check follows the machine clock.
    EXPECT_EQ(f.find<QDateEdit>(ui::AnalysisWindow::kStartDatePicker)->date(), QDate(2002, 8, 27));
    EXPECT_EQ(f.find<QDateEdit>(ui::AnalysisWindow::kEndDatePicker)->date(), QDate::currentDate());
    EXPECT_EQ(f.find<QLineEdit>(ui::AnalysisWindow::kMinFrequencyBox)->text(), QStringLiteral("2"));
    EXPECT_EQ(f.find<QLineEdit>(ui::AnalysisWindow::kMinIntervalBox)->text(), QStringLiteral("3"));
    EXPECT_EQ(f.find<QLineEdit>(ui::AnalysisWindow::kMaintenanceCycleBox)->text(), QStringLiteral("14"));

    auto *equipment = f.find<QListWidget>(ui::AnalysisWindow::kEquipmentList);
    ASSERT_EQ(equipment->count(), 3);
    // Equipment numbers come sorted without regard to case (a2, B1, C3), and only the first one
    // starts selected.
    EXPECT_EQ(equipment->item(0)->text(), QStringLiteral("a2"));
    EXPECT_EQ(equipment->item(2)->text(), QStringLiteral("C3"));
    EXPECT_EQ(equipment->selectedItems().size(), 1);
    EXPECT_TRUE(equipment->item(0)->isSelected());
    auto *types = f.find<QListWidget>(ui::AnalysisWindow::kFaultTypeList);
    // Fault types come sorted so that 电机过热 leads, and none of them starts selected.
    EXPECT_EQ(types->item(0)->text(), QStringLiteral("电机过热"));
    EXPECT_TRUE(types->selectedItems().isEmpty());

    EXPECT_EQ(f.find<QComboBox>(ui::AnalysisWindow::kSortKeyCombo)->currentText(), QStringLiteral("序号"));
    EXPECT_EQ(f.find<QComboBox>(ui::AnalysisWindow::kSortKeyCombo)->count(), 9);
    EXPECT_TRUE(f.find<QRadioButton>(ui::AnalysisWindow::kAscendingButton)->isChecked());
    EXPECT_EQ(f.result()->rows(), 2); // headings and one empty row
    EXPECT_EQ(f.row(0), (QStringList{"序号", "故障类型", "平均故障周期", "平均停机时间", "最短故障周期", "最长故障周期",
                                     "统计样本数量", "比例关系", "是否受控"}));
    // The width is checked in twips with a tolerance of 15, which allows for rounding from pixels.
    EXPECT_NEAR(f.result()->columnWidthTwips(1), 2400, 15);
    EXPECT_TRUE(f.result()->hasFixedFirstColumn());
}

TEST(AnalysisWindow, SelectAllAndResetUseTheCaptionAsState)
{
    AnalysisWindowFixture f;
    for (const char *type : {"a", "b", "c"})
        f.database.addFaultType(QString::fromUtf8(type));
    f.open();
    auto *button = f.find<QPushButton>(ui::AnalysisWindow::kSelectAllFaultTypesButton);
    auto *types = f.find<QListWidget>(ui::AnalysisWindow::kFaultTypeList);
    types->item(1)->setSelected(true);
    // A press on 全选 selects every item whatever was selected before, switches the caption to 重置
    // and makes row 0 current.
    button->click();
    EXPECT_EQ(types->selectedItems().size(), 3);
    EXPECT_EQ(button->text(), QStringLiteral("重置"));
    EXPECT_EQ(types->currentRow(), 0);
    types->item(2)->setSelected(false); // by hand: the caption stays
    // The caption still reads 重置, so this press clears all selections rather than selecting the
    // one left out.
    button->click();
    EXPECT_TRUE(types->selectedItems().isEmpty());
    EXPECT_EQ(button->text(), QStringLiteral("全选"));

    // With no equipment at all only the caption changes.
    auto *equipmentButton = f.find<QPushButton>(ui::AnalysisWindow::kSelectAllEquipmentButton);
    equipmentButton->click();
    EXPECT_EQ(equipmentButton->text(), QStringLiteral("重置"));
    EXPECT_EQ(f.find<QListWidget>(ui::AnalysisWindow::kEquipmentList)->count(), 0);
}

TEST(AnalysisWindow, RunShowsTheWorkedExampleStripedWithProgress)
{
    AnalysisWindowFixture f;
    f.workedExample();
    for (const char *type : {"G", "H", "I"}) // four list entries, F is the first
        f.database.addFaultType(QString::fromUtf8(type));
    f.open();
    f.select(ui::AnalysisWindow::kEquipmentList, {"A", "B"});
    f.select(ui::AnalysisWindow::kFaultTypeList, {"F"});
    // The window must be shown, since isVisible is false for any child of a window that was never
    // shown.
    f.window->show();
    auto *progressBar = f.find<QProgressBar>(ui::AnalysisWindow::kProgressBar);
    ASSERT_NE(progressBar, nullptr);
    EXPECT_FALSE(progressBar->isVisible());
    QStringList texts;
    QList<bool> gridShownDuringRun;
    QList<bool> barShownDuringRun;
    // Gathers every progress panel text, and takes visibility samples only while the window
    // reports a run in progress.
    const QMetaObject::Connection watch =
        QObject::connect(&ui::ProgressPanel::instance(), &ui::ProgressPanel::textChanged, [&](const QString &text) {
            texts << text;
            if (f.window->isRunning()) {
                gridShownDuringRun << f.result()->isVisible();
                barShownDuringRun << progressBar->isVisible();
            }
        });
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();

    EXPECT_TRUE(f.dialogs->entries.isEmpty());
    ASSERT_EQ(f.result()->rows(), 2);
    EXPECT_EQ(f.row(1), (QStringList{"1", "F", "9天", "3小时", "8天", "10天", "4", "0T", "X"}));
    EXPECT_EQ(f.result()->cellBackground(1, 3), QColor(128, 255, 128));
    // While it ran the bar stood in for the table; now the table is back and the bar gone.
    EXPECT_EQ(gridShownDuringRun, QList<bool>(4, false));
    EXPECT_EQ(barShownDuringRun, QList<bool>(4, true));
    EXPECT_TRUE(f.result()->isVisible());
    EXPECT_FALSE(progressBar->isVisible());
    EXPECT_FALSE(f.window->isRunning());
    EXPECT_TRUE(f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->isEnabled());

    // There are four percent texts, one per listed fault type, and 66 rather than 67 shows the
    // fraction is cut, not rounded. The done text comes after the run ends, so it adds no
    // visibility sample.
    EXPECT_EQ(texts, (QStringList{"数据处理中，请稍候...0%", "数据处理中，请稍候...33%", "数据处理中，请稍候...66%",
                                  "数据处理中，请稍候...100%", "数据处理完成！"}));
    // The done text gives way to an empty panel.
    QSignalSpy panelChanged(&ui::ProgressPanel::instance(), &ui::ProgressPanel::textChanged);
    // The panel clears the done text later on its own, so the test waits for its next change
    // unless the panel is already empty.
    if (!ui::ProgressPanel::instance().text().isEmpty())
        panelChanged.wait(60000); // a generous limit, not a wait
    EXPECT_TRUE(ui::ProgressPanel::instance().text().isEmpty());
    // The panel is a single shared instance that outlives this test, and the lambda captures
    // locals by reference, so the connection must end here.
    QObject::disconnect(watch);
}

TEST(AnalysisWindow, RefusalEmptiesTheResultAndSaysWhy)
{
    AnalysisWindowFixture f;
    f.workedExample();
    f.open();
    f.select(ui::AnalysisWindow::kEquipmentList, {"A", "B"});
    f.select(ui::AnalysisWindow::kFaultTypeList, {"F"});
    // A first good run fills the grid, so each refusal below can be seen to clear earlier results.
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
    ASSERT_EQ(f.result()->rows(), 2);
    ASSERT_EQ(f.result()->text(1, 1), QStringLiteral("F"));

    const struct {
        const char *box;
        const char *text;
        const char *message;
    } cases[] = {
        {ui::AnalysisWindow::kMinFrequencyBox, "0", "最低故障频次应为大于或等于1的整数！请重新输入！"},
        {ui::AnalysisWindow::kMinIntervalBox, "-1", "故障时间间隔应为大于或等于0的整数！请重新输入！"},
        {ui::AnalysisWindow::kMaintenanceCycleBox, "0", "预防维修周期应为大于0的数！请重新输入！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        f.dialogs->clear();
        auto *box = f.find<QLineEdit>(c.box);
        // The box's text is put back after each case, so that each run fails only for the one box
        // under test.
        const QString kept = box->text();
        box->setText(QString::fromUtf8(c.text));
        f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
        ASSERT_EQ(f.dialogs->entries.size(), 1);
        EXPECT_EQ(f.dialogs->entries.first().text, QString::fromUtf8(c.message));
        EXPECT_EQ(f.dialogs->entries.first().kind, QStringLiteral("message"));
        EXPECT_EQ(f.result()->rows(), 2); // headings and one empty row: earlier results are gone
        EXPECT_TRUE(f.result()->text(1, 1).isEmpty());
        box->setText(kept);
    }
    f.dialogs->clear();
    // Setting the start date to tomorrow puts it after the end date of today, which is refused
    // with its own message.
    f.find<QDateEdit>(ui::AnalysisWindow::kStartDatePicker)->setDate(QDate::currentDate().addDays(1));
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
    ASSERT_EQ(f.dialogs->entries.size(), 1);
    EXPECT_EQ(f.dialogs->entries.first().text, QStringLiteral("输入起始日期应小于终止日期！请重新输入"));
}

TEST(AnalysisWindow, SortControlsReorderAndRestripe)
{
    AnalysisWindowFixture f;
    f.database.addEquipment(QStringLiteral("A"), QStringLiteral("车床"));
    // Three fault types with 2, 4 and 3 records 10 days apart: sample sizes 2, 4, 3.
    const struct {
        const char *type;
        int records;
    } types[] = {{"甲", 2}, {"乙", 4}, {"丙", 3}};
    for (const auto &t : types) {
        f.database.addFaultType(QString::fromUtf8(t.type));
        for (int i = 0; i < t.records; ++i)
            f.database.addRecord(QDate(2024, 1, 1).addDays(10 * i), QStringLiteral("A"), QString::fromUtf8(t.type), 1);
    }
    f.open();
    // Only the fault types need selecting, because equipment A, the first entry, is selected from
    // the start.
    f.find<QPushButton>(ui::AnalysisWindow::kSelectAllFaultTypesButton)->click();
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
    ASSERT_EQ(f.result()->rows(), 4);
    EXPECT_EQ(f.result()->text(1, 0), QStringLiteral("1"));

    auto *key = f.find<QComboBox>(ui::AnalysisWindow::kSortKeyCombo);
    key->setCurrentIndex(6); // 统计样本数量
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the test
    // emits it to make the window re-sort.
    emit key->activated(6);
    f.find<QRadioButton>(ui::AnalysisWindow::kDescendingButton)->click();
    EXPECT_EQ(f.result()->text(1, 6), QStringLiteral("4"));
    EXPECT_EQ(f.result()->text(2, 6), QStringLiteral("3"));
    EXPECT_EQ(f.result()->text(3, 6), QStringLiteral("2"));
    // The stripes are applied again after sorting and follow display position: rows 1 and 3 are
    // green and row 2 is white.
    EXPECT_EQ(f.result()->cellBackground(1, 1), QColor(128, 255, 128));
    EXPECT_EQ(f.result()->cellBackground(2, 1), QColor(Qt::white));
    EXPECT_EQ(f.result()->cellBackground(3, 1), QColor(128, 255, 128));

    key->setCurrentIndex(0);
    emit key->activated(0);
    f.find<QRadioButton>(ui::AnalysisWindow::kAscendingButton)->click();
    // 序号 ascending brings the production order back.
    EXPECT_EQ(f.result()->text(1, 0) + f.result()->text(2, 0) + f.result()->text(3, 0), QStringLiteral("123"));
}

TEST(AnalysisWindow, PrintWithoutResultAndExportToCsv)
{
    AnalysisWindowFixture f;
    f.workedExample();
    f.open();
    // Before any run the table's one empty row has no positive 序号: nothing to print, nothing said.
    f.find<QPushButton>(ui::AnalysisWindow::kPrintButton)->click();
    EXPECT_TRUE(f.dialogs->entries.isEmpty());
    // A run without result leaves the heading row only: that is said.
    f.select(ui::AnalysisWindow::kEquipmentList, {"A"});
    f.select(ui::AnalysisWindow::kFaultTypeList, {"F"});
    // A minimum frequency of 9 is more than the four records equipment A has for F, so the run
    // gives no row.
    f.find<QLineEdit>(ui::AnalysisWindow::kMinFrequencyBox)->setText(QStringLiteral("9"));
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
    ASSERT_EQ(f.result()->rows(), 1);
    f.find<QPushButton>(ui::AnalysisWindow::kPrintButton)->click();
    ASSERT_EQ(f.dialogs->entries.size(), 1);
    EXPECT_EQ(f.dialogs->entries.first().text, QStringLiteral("统计结果无输出，请重试！"));

    f.find<QLineEdit>(ui::AnalysisWindow::kMinFrequencyBox)->setText(QStringLiteral("2"));
    f.select(ui::AnalysisWindow::kEquipmentList, {"A", "B"});
    f.select(ui::AnalysisWindow::kFaultTypeList, {"F"});
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("结果.csv"));
    f.dialogs->clear();
    // The queued reply becomes the path the save dialog returns.
    f.dialogs->saveReplies << path;
    f.find<QPushButton>(ui::AnalysisWindow::kExportButton)->click();
    // The two entries are the save dialog and the message naming where the file went.
    ASSERT_EQ(f.dialogs->entries.size(), 2);
    EXPECT_EQ(f.dialogs->entries.at(0).kind, QStringLiteral("save"));
    EXPECT_TRUE(f.dialogs->entries.at(1).text.startsWith(QStringLiteral("已输出至")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Figures as numbers, their units in the headings.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("平均故障周期(天),平均停机时间(小时)")));
    // These are the worked example's figures, with the units stripped from them.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("\r\n1,F,9,3,8,10,4,0,X\r\n")));

    f.dialogs->clear(); // cancelled: nothing written, nothing said
    f.find<QPushButton>(ui::AnalysisWindow::kExportButton)->click();
    // Only the save dialog is recorded, because with no reply queued it comes back as cancelled.
    EXPECT_EQ(f.dialogs->entries.size(), 1);
}

TEST(AnalysisWindow, SharedFixtureGivesTheRowsTheCommandLineGives)
{
    // The same plant and expected lines as the command-line tests of `quorin-cli cycle`.
    AnalysisWindowFixture f;
    test::addCycleFixture(f.database);
    f.open();
    f.find<QDateEdit>(ui::AnalysisWindow::kStartDatePicker)->setDate(test::fixtureStart());
    f.find<QDateEdit>(ui::AnalysisWindow::kEndDatePicker)->setDate(test::fixtureEnd());
    // Selecting all in both lists makes the run cover every machine and fault type in the fixture.
    f.find<QPushButton>(ui::AnalysisWindow::kSelectAllEquipmentButton)->click();
    f.find<QPushButton>(ui::AnalysisWindow::kSelectAllFaultTypesButton)->click();
    f.find<QPushButton>(ui::AnalysisWindow::kRunButton)->click();
    // Two fault types in the fixture give two result rows under the headings.
    ASSERT_EQ(f.result()->rows(), 3);
    EXPECT_EQ(f.row(1).join(u','), QStringLiteral("1,电机过热,30天,2小时,30天,30天,2,2T,V"));
    EXPECT_EQ(f.row(2).join(u','), QStringLiteral("2,轴承磨损,9天,3小时,8天,10天,4,0T,X"));
}
