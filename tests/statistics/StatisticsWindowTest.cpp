/*
 * Drives the fault statistics window through its named child controls against a seeded test
 * database. It checks what each tab shows after queries, tab switches, focus changes and print
 * clicks. StatisticsWindowFixture seeds the data, builds the window and routes every presented
 * report into a list, while RecordingDialogs collects the message texts the window raises. The
 * period query is run through the date, shift and query controls, and the frequency chart and the
 * equipment tab work from that same period. PDF checks run only when text can be read back from
 * the written file.
 */
#include "statistics/ui/StatisticsWindow.h"

#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"
#include "statistics/ui/AnnualTab.h"
#include "statistics/ui/EquipmentTab.h"
#include "statistics/ui/FrequencyTab.h"
#include "statistics/ui/PeriodTab.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"

#include "PdfText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;
using statistics::ChartStyle;

namespace {

// The fixture's period. It holds four of the five seeded records and leaves out the one dated
// 2023-12-31.
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 2, 29);

// The controls the tests press, by the names the window gives them.
namespace control {
const char *const kStart = "Dp_start";
const char *const kEnd = "dp_end";
const char *const kShift = "Combo2";
const char *const kRankedCount = "Text3";
const char *const kQuery = "Command1";
const char *const kPrintRanking = "Command3";
const char *const kRecordCount = "Label_count";
const char *const kTotalHours = "Text1";
const char *const kTotalCount = "Text2";
const char *const kRecords = "hsfGrid_gzdjb";
const char *const kTypeRanking = "flexgrid1";
const char *const kProgress = "progload";
const char *const kYear = "Combo1";
const char *const kAnnualShift = "Combo_bb";
const char *const kAnnualQuery = "Command8";
const char *const kAnnualPrint = "Command7";
const char *const kMonths = "hflexgrid1";
const char *const kRankByCount = "dgrid_gzph1";
const char *const kRankByHours = "dgrid_gzph2";
const char *const kPrintEquipment = "cmd_pnt";
const char *const kEquipment = "Combo3";
const char *const kHistoryQuery = "CMD_ACCEPT";
const char *const kHistory = "dgrid_djt";
const char *const kPie = "Command4";
const char *const kBar = "Command5";
const char *const kScatter = "Command6";
const char *const kPareto = "cmd_pareto";
const char *const kChartPrint = "Command2";
} // namespace control

struct StatisticsWindowFixture {
    test::TestDatabase database;
    // Stays installed for the fixture's lifetime. texts() lists each message the window showed,
    // and clear() empties that list between steps.
    test::RecordingDialogs::Installed dialogs;
    // Constructed after the seeding, so the lists the window fills on load, such as the years box,
    // already see the seeded records.
    std::unique_ptr<ui::StatisticsWindow> window;
    QList<QPair<QString, qint64>> presented; // report name, data rows

    StatisticsWindowFixture()
    {
        // Machines are added as B, A, C, and the equipment box is later expected to list B first.
        for (const char *number : {"B", "A", "C"})
            database.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
        for (const char *type : {"F1", "F2"})
            database.addFaultType(QString::fromUtf8(type));
        // Worked totals for kFrom to kTo with all shifts: four records, 2.5+1+3+4 = 10.5 hours and
        // 1+2+1+1 = 5 occurrences. The night shift alone has 2.5+4 = 6.5 hours in 2 occurrences.
        // C's record uses type X, which is not added to the catalogue.
        database.addRecord(QDate(2023, 12, 31), "A", "F1", 10, 5, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "A", "F1", 2.5, 1, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "B", "F2", 1, 2, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 1, 15), "A", "F1", 3, 1, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 2, 10), "C", "X", 4, 1, QStringLiteral("夜班"));
        window = std::make_unique<ui::StatisticsWindow>();
        // Each report the window presents lands here as its layout name and row count, so tests
        // can check which report a print button produced.
        window->setReportPresenter([this](const reports::ReportLayout &layout, const db::RecordSet &data) {
            presented << qMakePair(layout.name, data.recordCount());
        });
    }
    // Throws the test out (fatal) when the control is missing, so no caller dereferences null.
    template <typename T> T *find(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        if (!found)
            throw std::runtime_error(std::string("no control ") + name);
        return found;
    }
    ui::Grid *grid(const char *name) { return find<ui::Grid>(name); }
    // Reads row r across all columns. Row 0 is the header in every grid read this way below.
    QStringList row(const char *gridName, int r)
    {
        ui::Grid *g = grid(gridName);
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->text(r, c);
        return cells;
    }
    // Sets the start and end dates, types the shift into the editable box, then clicks the query
    // button. The results are read right after the click returns.
    void query(const QDate &start, const QDate &end, const QString &shift)
    {
        find<QDateEdit>(control::kStart)->setDate(start);
        find<QDateEdit>(control::kEnd)->setDate(end);
        find<QComboBox>(control::kShift)->setEditText(shift);
        find<QPushButton>(control::kQuery)->click();
    }
    // Exposes the chart data the tabs hold, so tests can check style, title and series without
    // drawing anything.
    const statistics::ChartData &frequencyChart() const { return window->frequencyTab()->chart(); }
    const statistics::ChartData &annualChart() const { return window->annualTab()->chart(); }
};

// Keeps the chart's order, so comparisons check ranking order as well as membership.
QStringList typeNames(const QList<statistics::TypeCount> &types)
{
    QStringList names;
    for (const auto &t : types)
        names << t.type;
    return names;
}

} // namespace

// Checks the untouched window: both dates start at today and the shift box is editable with three
// entries. Both ranking print buttons stay disabled until a query has produced something to print.
TEST(StatisticsWindow, LoadState)
{
    StatisticsWindowFixture f;
    EXPECT_EQ(f.window->objectName(), QStringLiteral("frm故障统计"));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("故障统计"));
    auto *tabs = f.find<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 4);
    const QStringList captions{"故障统计表", "年度故障曲线", "单机台故障统计", "故障频度表"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(f.find<QDateEdit>(control::kStart)->date(), QDate::currentDate());
    EXPECT_EQ(f.find<QDateEdit>(control::kEnd)->date(), QDate::currentDate());
    auto *shift = f.find<QComboBox>(control::kShift);
    EXPECT_TRUE(shift->isEditable());
    EXPECT_EQ(shift->currentText(), QStringLiteral("夜班"));
    EXPECT_EQ(shift->count(), 3);
    EXPECT_EQ(shift->itemText(2), QStringLiteral("所有"));
    EXPECT_EQ(f.find<QLineEdit>(control::kRankedCount)->text(), QStringLiteral("20"));
    EXPECT_EQ(f.find<QLabel>(control::kRecordCount)->text(), QStringLiteral("共有记录："));
    EXPECT_FALSE(f.find<QPushButton>(control::kPrintRanking)->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>(control::kPrintEquipment)->isEnabled());
    EXPECT_TRUE(f.find<QProgressBar>(control::kProgress)->isHidden());
    EXPECT_EQ(f.find<QComboBox>(control::kAnnualShift)->currentText(), QStringLiteral("夜班"));
    EXPECT_EQ(f.find<QPushButton>(control::kPrintEquipment)->text(), QStringLiteral("打印排名"));
    EXPECT_EQ(f.find<QPushButton>(control::kPareto)->text(), QStringLiteral("帕累托图"));
    EXPECT_EQ(f.frequencyChart().title, QStringLiteral("故障发生频率图"));
    EXPECT_TRUE(f.frequencyChart().isEmpty());
}

// The expected list comes from yearChoices, given the data's years newest first and the current
// year. The check therefore holds in whatever year the test runs.
TEST(StatisticsWindow, YearBoxListsTheYearsOfTheDataNewestFirst)
{
    StatisticsWindowFixture f;
    const int thisYear = QDate::currentDate().year();
    auto *years = f.find<QComboBox>(control::kYear);
    QStringList listed;
    for (int i = 0; i < years->count(); ++i)
        listed << years->itemText(i);
    EXPECT_EQ(listed, statistics::yearChoices({2024, 2023}, thisYear));
    EXPECT_TRUE(listed.contains(QString::number(thisYear)));
    EXPECT_EQ(years->currentText(), QStringLiteral("2024")) << "the newest year with records";

    // Records of a new year appear when the tab is entered again; the choice made stays.
    years->setEditText(QStringLiteral("2023"));
    f.database.addRecord(QDate(2019, 5, 5), "A", "F1", 1, 1);
    // Entering the annual tab is what refreshes the year list; no query runs.
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::AnnualTabIndex);
    EXPECT_NE(years->findText(QStringLiteral("2019")), -1);
    EXPECT_EQ(years->currentText(), QStringLiteral("2023"));
}

// Start and end are swapped. The window answers with its message and leaves the count label and
// the records grid, header row only, as they were loaded.
TEST(StatisticsWindow, StartAfterEndIsRefused)
{
    StatisticsWindowFixture f;
    f.query(kTo, kFrom, QStringLiteral("所有"));
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("输入起始日期应小于终止日期！请重新输入")});
    EXPECT_EQ(f.find<QLabel>(control::kRecordCount)->text(), QStringLiteral("共有记录："));
    EXPECT_EQ(f.grid(control::kRecords)->rows(), 1);
}

TEST(StatisticsWindow, PeriodQueryListsTotalsAndRanks)
{
    StatisticsWindowFixture f;
    QStringList panelTexts;
    // Collects every text the shared progress panel shows. Tying the connection to the window ends
    // it when the window is destroyed.
    QObject::connect(&ui::ProgressPanel::instance(), &ui::ProgressPanel::textChanged, f.window.get(),
                     [&](const QString &text) { panelTexts << text; });
    f.query(kFrom, kTo, QStringLiteral("所有"));
    EXPECT_TRUE(f.dialogs->texts().isEmpty()) << f.dialogs->texts().join(u'\n').toStdString();
    // The busy text while the statements ran, cleared after.
    EXPECT_EQ(panelTexts, (QStringList{QStringLiteral("数据处理中，请稍候..."), QString()}));
    // The fixture's totals for the period, all shifts: 4 records, 10.5 hours and 5 occurrences,
    // each formatted with its unit.
    EXPECT_EQ(f.find<QLabel>(control::kRecordCount)->text(), QStringLiteral("共有记录:  4 条"));
    EXPECT_EQ(f.find<QLineEdit>(control::kTotalHours)->text(), QStringLiteral("10.5小时"));
    EXPECT_EQ(f.find<QLineEdit>(control::kTotalCount)->text(), QStringLiteral("5次"));
    ui::Grid *records = f.grid(control::kRecords);
    EXPECT_TRUE(records->isLazy());
    EXPECT_TRUE(records->isStriped());
    // A header row plus one row per record. Row 1 holds the first 2024-01-01 record and row 4
    // holds C's X record.
    ASSERT_EQ(records->rows(), 5);
    EXPECT_EQ(records->text(1, 1), QStringLiteral("2024-01-01"));
    EXPECT_EQ(records->text(4, 4), QStringLiteral("X")); // not in the catalogue, but listed
    ui::Grid *ranking = f.grid(control::kTypeRanking);
    EXPECT_TRUE(ranking->isStriped());
    // The header plus F1 and F2 only. X appears among the records but gets no ranking row.
    ASSERT_EQ(ranking->rows(), 3);
    EXPECT_EQ(f.row(control::kTypeRanking, 0), (QStringList{"故障字段", "累计时间", "累计次数"}));
    // Equal counts: more hours first.
    EXPECT_EQ(f.row(control::kTypeRanking, 1), (QStringList{"F1", "5.5", "2"}));
    EXPECT_EQ(f.row(control::kTypeRanking, 2), (QStringList{"F2", "1", "2"}));
    // Stripes start on the first data row; the row after it stays white.
    EXPECT_EQ(ranking->cellBackground(1, 2), ui::Grid::kStripeColour);
    EXPECT_EQ(ranking->cellBackground(2, 0), QColor(Qt::white));
    EXPECT_TRUE(f.find<QPushButton>(control::kPrintRanking)->isEnabled());
    EXPECT_TRUE(f.find<QProgressBar>(control::kProgress)->isHidden());

    // The frequency chart draws the ranking: bars by default, one per fault type.
    EXPECT_EQ(f.frequencyChart().style, ChartStyle::Bar);
    EXPECT_EQ(typeNames(f.frequencyChart().types), (QStringList{"F1", "F2"}));
}

TEST(StatisticsWindow, ShiftAndRankedCountNarrowTheQuery)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("夜班"));
    // Night shift only: A's 2.5-hour F1 record and C's 4-hour X record, 6.5 hours in all. Only F1
    // ranks, because X is not in the catalogue.
    EXPECT_EQ(f.find<QLabel>(control::kRecordCount)->text(), QStringLiteral("共有记录:  2 条"));
    EXPECT_EQ(f.find<QLineEdit>(control::kTotalHours)->text(), QStringLiteral("6.5小时"));
    ASSERT_EQ(f.grid(control::kTypeRanking)->rows(), 2);
    EXPECT_EQ(f.row(control::kTypeRanking, 1), (QStringList{"F1", "2.5", "1"}));

    // Every shift ranks two types, tied on occurrences; the box's leading number keeps the first.
    f.query(kFrom, kTo, QStringLiteral("所有"));
    ASSERT_EQ(f.grid(control::kTypeRanking)->rows(), 3);
    // Spaces and trailing words around the number. Only the leading 1 limits the ranking, keeping
    // F1, the first of the tied pair.
    f.find<QLineEdit>(control::kRankedCount)->setText(QStringLiteral(" 1 type"));
    f.query(kFrom, kTo, QStringLiteral("所有"));
    ASSERT_EQ(f.grid(control::kTypeRanking)->rows(), 2);
    EXPECT_EQ(f.row(control::kTypeRanking, 1), (QStringList{"F1", "5.5", "2"}));
    // The chart shows the ranked table; the Pareto chart every type of the period.
    EXPECT_EQ(typeNames(f.frequencyChart().types), QStringList{"F1"});
    f.find<QPushButton>(control::kPareto)->click();
    EXPECT_EQ(typeNames(f.frequencyChart().types), (QStringList{"F1", "F2"}));
}

TEST(StatisticsWindow, EmptyPeriodClearsTheResultsAndLocksPrinting)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("所有"));
    // Follows a full query, so there are stale results to clear. The empty 2025 period must reset
    // totals, ranking, chart and the print button together.
    f.query(QDate(2025, 1, 1), QDate(2025, 1, 31), QStringLiteral("所有"));
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("没有此段时间的记录！请重新输入。")});
    EXPECT_EQ(f.find<QLabel>(control::kRecordCount)->text(), QStringLiteral("共有记录:  0 条"));
    EXPECT_EQ(f.grid(control::kRecords)->rows(), 1);
    // Nothing of the earlier period stays beside the new count.
    EXPECT_TRUE(f.find<QLineEdit>(control::kTotalHours)->text().isEmpty());
    EXPECT_EQ(f.grid(control::kTypeRanking)->rows(), 1);
    EXPECT_TRUE(f.frequencyChart().isEmpty());
    EXPECT_FALSE(f.find<QPushButton>(control::kPrintRanking)->isEnabled());
}

TEST(StatisticsWindow, EquipmentTabRanksAndListsAHistory)
{
    StatisticsWindowFixture f;
    QStringList panelTexts;
    QObject::connect(&ui::ProgressPanel::instance(), &ui::ProgressPanel::textChanged, f.window.get(),
                     [&](const QString &text) { panelTexts << text; });
    f.query(kFrom, kTo, QStringLiteral("夜班")); // the rankings ignore the shift
    // Cleared so that only the texts raised by entering the equipment tab are compared.
    panelTexts.clear();
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::EquipmentTabIndex);
    EXPECT_EQ(panelTexts, (QStringList{QStringLiteral("数据处理中，请稍候..."), QString()}));
    // Worked from the fixture, all shifts: A has 2.5+3 = 5.5 hours in 2 occurrences, B 1 hour in
    // 2, and C 4 hours in 1. By count, A and B tie and A's hours put it first; by hours, C's 4
    // beats B's 1. C ranks even though its only type, X, is not catalogued.
    ASSERT_EQ(f.grid(control::kRankByCount)->rows(), 4);
    EXPECT_EQ(f.row(control::kRankByCount, 0), (QStringList{"设备编号", "累计时间", "累计次数"}));
    EXPECT_EQ(f.row(control::kRankByCount, 1), (QStringList{"A", "5.5", "2"}));
    EXPECT_EQ(f.row(control::kRankByCount, 2), (QStringList{"B", "1", "2"}));
    EXPECT_EQ(f.row(control::kRankByHours, 1), (QStringList{"A", "5.5", "2"}));
    EXPECT_EQ(f.row(control::kRankByHours, 2), (QStringList{"C", "4", "1"}));
    EXPECT_TRUE(f.grid(control::kRankByCount)->isStriped());
    EXPECT_EQ(f.find<QLabel>("lbmsg1")->text(), QStringLiteral("查询起始时间:  2024-01-01"));
    EXPECT_EQ(f.find<QLabel>("lbmsg2")->text(), QStringLiteral("查询终止时间:  2024-02-29"));

    auto *equipment = f.find<QComboBox>(control::kEquipment);
    // Typed text that refillEquipmentList must discard while it loads the three machines.
    equipment->setEditText(QStringLiteral("typed"));
    f.window->equipmentTab()->refillEquipmentList();
    EXPECT_EQ(equipment->currentText(), QString());
    ASSERT_EQ(equipment->count(), 3);
    EXPECT_EQ(equipment->itemText(0), QStringLiteral("B"));
    // A lowercase letter finds A's history. Only its two records inside the queried period appear,
    // newest first, and the 2023 record is left out.
    equipment->setEditText(QStringLiteral("a"));
    f.find<QPushButton>(control::kHistoryQuery)->click();
    ui::Grid *history = f.grid(control::kHistory);
    ASSERT_EQ(history->rows(), 3);
    EXPECT_EQ(history->text(1, 1), QStringLiteral("2024-01-15"));
    EXPECT_EQ(history->text(2, 1), QStringLiteral("2024-01-01"));
    EXPECT_TRUE(history->isStriped());

    // The ranking report prints the ranking by count once; entering the tab again ranks anew.
    f.find<QPushButton>(control::kPrintEquipment)->click();
    ASSERT_EQ(f.presented.size(), 1);
    // Three data rows, one each for A, B and C, taken from the ranking by count.
    EXPECT_EQ(f.presented[0], qMakePair(QStringLiteral("arp_单机台排名"), qint64(3)));
    EXPECT_FALSE(f.find<QPushButton>(control::kPrintEquipment)->isEnabled());
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(0);
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::EquipmentTabIndex);
    EXPECT_TRUE(f.find<QPushButton>(control::kPrintEquipment)->isEnabled());
}

TEST(StatisticsWindow, RankingReportsDescribeTheShownData)
{
    StatisticsWindowFixture f;
    // Set before the query, so the printed header must still say 15 after the box changes to 3.
    f.find<QLineEdit>(control::kRankedCount)->setText(QStringLiteral("15"));
    f.query(kFrom, kTo, QStringLiteral("夜班"));
    // The controls move on after the query; the report describes what the grid shows.
    f.find<QDateEdit>(control::kStart)->setDate(QDate(2020, 1, 1));
    f.find<QComboBox>(control::kShift)->setEditText(QStringLiteral("白班"));
    f.find<QLineEdit>(control::kRankedCount)->setText(QStringLiteral("3"));
    f.find<QPushButton>(control::kPrintRanking)->click();
    ASSERT_EQ(f.presented.size(), 1);
    // One data row, because the night shift ranks only F1, its one catalogued type.
    EXPECT_EQ(f.presented[0], qMakePair(QStringLiteral("arp_故障频率"), qint64(1)));
    const auto report = f.window->periodTab()->rankingReport();
    EXPECT_EQ(report.layout.control("vardate")->caption, QStringLiteral("2024-01-01 至 2024-02-29"));
    EXPECT_EQ(report.layout.control("varbc")->caption, QStringLiteral("班次：夜班"));
    EXPECT_EQ(report.layout.control("varws")->caption, QStringLiteral("统计前15位故障类型"));
    // The type count is taken from the report's own rows. The rest are the night-shift totals of 2
    // records, 6.5 hours and 2 occurrences.
    EXPECT_EQ(report.layout.control("vartotalcs")->caption,
              QStringLiteral("列出 %1 种故障类型，记录 2 条，累计故障时间 6.5 小时，累计故障次数 2 次")
                  .arg(report.data.recordCount()));

    // The equipment ranking (every shift of the period) carries its own totals, not the night shift's.
    f.find<QDateEdit>(control::kStart)->setDate(kFrom);
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::EquipmentTabIndex);
    const auto equipment = f.window->equipmentTab()->rankingReport();
    EXPECT_EQ(equipment.layout.control("varbc")->caption, QStringLiteral("班次：所有"));
    EXPECT_EQ(equipment.layout.control("vartotalcs")->caption,
              QStringLiteral("共 %1 台设备，记录 4 条，累计故障时间 10.5 小时，累计故障次数 5 次")
                  .arg(equipment.data.recordCount()));
    // Lays the report out on A4 without printing, then collects the text of the first page's items
    // named txt_sb. These are expected in ranking-by-count order.
    const reports::LaidOutReport laid = reports::layOutReport(equipment.layout, equipment.data, reports::PageGeometry::a4());
    QStringList numbers;
    for (const auto &item : laid.pages.value(0).items) {
        if (item.name == QStringLiteral("txt_sb"))
            numbers << item.text;
    }
    EXPECT_EQ(numbers, (QStringList{"A", "B", "C"}));
}

TEST(StatisticsWindow, EnteringTheEquipmentBoxRefillsItButItsOwnPopupDoesNot)
{
    StatisticsWindowFixture f;
    auto *equipment = f.find<QComboBox>(control::kEquipment);
    equipment->setEditText(QStringLiteral("typed"));
    // Focus coming back from the box's own popup keeps the typed text and leaves the list empty.
    // Focus arriving by Tab clears the text and loads the three machines.
    QFocusEvent fromPopup(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(equipment, &fromPopup);
    EXPECT_EQ(equipment->currentText(), QStringLiteral("typed"));
    EXPECT_EQ(equipment->count(), 0);
    QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(equipment, &byTab);
    EXPECT_EQ(equipment->currentText(), QString());
    EXPECT_EQ(equipment->count(), 3);
}

TEST(StatisticsWindow, AFailingStatementStopsTheActionWithItsMessage)
{
    StatisticsWindowFixture f;
    QSqlQuery drop(f.database.database());
    // With the records table dropped, each statement on it fails.
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE 故障登记表")));
    f.query(kFrom, kTo, QStringLiteral("所有"));
    ASSERT_EQ(f.dialogs->texts().size(), 1);
    // A single message with the error prefix. Count label, print button and progress bar stay as
    // they were loaded.
    EXPECT_TRUE(f.dialogs->texts()[0].startsWith(QStringLiteral("查询错误: ")));
    EXPECT_EQ(f.find<QLabel>(control::kRecordCount)->text(), QStringLiteral("共有记录："));
    EXPECT_FALSE(f.find<QPushButton>(control::kPrintRanking)->isEnabled());
    EXPECT_TRUE(f.find<QProgressBar>(control::kProgress)->isHidden());

    // Cleared so that the annual query's message is counted on its own.
    f.dialogs->clear();
    f.find<QPushButton>(control::kAnnualQuery)->click();
    ASSERT_EQ(f.dialogs->texts().size(), 1);
    EXPECT_TRUE(f.dialogs->texts()[0].startsWith(QStringLiteral("查询错误: ")));
}

TEST(StatisticsWindow, FrequencyChartStyles)
{
    StatisticsWindowFixture f;
    // Each button changes only the style. The title and the two types, F1 first with 5.5 hours and
    // 2 occurrences, stay those of the query.
    f.query(kFrom, kTo, QStringLiteral("所有"));
    const struct {
        const char *button;
        ChartStyle style;
    } cases[] = {{control::kPie, ChartStyle::Pie},
                 {control::kScatter, ChartStyle::Scatter},
                 {control::kPareto, ChartStyle::Pareto},
                 {control::kBar, ChartStyle::Bar}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        f.find<QPushButton>(c.button)->click();
        EXPECT_EQ(f.frequencyChart().style, c.style);
        EXPECT_EQ(f.frequencyChart().title, QStringLiteral("故障发生频率图"));
        ASSERT_EQ(f.frequencyChart().types.size(), 2);
        EXPECT_EQ(f.frequencyChart().types[0].hours, 5.5);
        EXPECT_EQ(f.frequencyChart().types[0].count, 2);
    }
}

TEST(StatisticsWindow, AnnualFiguresTwelveMonthsAndNoStaleDisplay)
{
    StatisticsWindowFixture f;
    // A November night record for B, 6 hours in 4 occurrences, so a month other than January has
    // figures.
    f.database.addRecord(QDate(2024, 11, 3), "B", "F2", 6, 4, QStringLiteral("夜班"));
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::AnnualTabIndex);
    auto *year = f.find<QComboBox>(control::kYear);
    auto *shift = f.find<QComboBox>(control::kAnnualShift);
    year->setEditText(QStringLiteral("2024"));
    shift->setEditText(QStringLiteral("所有"));
    f.find<QPushButton>(control::kAnnualQuery)->click();
    EXPECT_TRUE(f.dialogs->texts().isEmpty());
    ui::Grid *months = f.grid(control::kMonths);
    // A header plus one row for each of the twelve months, including months without records.
    ASSERT_EQ(months->rows(), 13);
    EXPECT_EQ(f.row(control::kMonths, 0), (QStringList{"月份", "累计故障时间", "累计故障次数"}));
    // January with all shifts: 2.5+1+3 = 6.5 hours and 1+2+1 = 4 occurrences. The 2023-12-31
    // record belongs to another year.
    EXPECT_EQ(f.row(control::kMonths, 1), (QStringList{"1", "6.5", "4"}));
    EXPECT_EQ(f.row(control::kMonths, 3), (QStringList{"3", "0", "0"})); // a month without records
    EXPECT_EQ(f.row(control::kMonths, 11), (QStringList{"11", "6", "4"}));
    EXPECT_EQ(f.annualChart().title, QStringLiteral("2024年月度所有故障频率图表"));
    EXPECT_EQ(f.annualChart().months.size(), 12);

    // Another year typed but not yet run: the figures of 2024 are no longer shown under its name.
    year->setEditText(QStringLiteral("2023"));
    // Editing the year text alone cuts the grid back to its header and empties the chart.
    EXPECT_EQ(months->rows(), 1);
    EXPECT_TRUE(f.annualChart().isEmpty());
    EXPECT_TRUE(f.annualChart().title.isEmpty());

    // A year without records: the message, and nothing displayed (title included).
    year->setEditText(QStringLiteral("2024"));
    f.find<QPushButton>(control::kAnnualQuery)->click();
    ASSERT_EQ(months->rows(), 13);
    year->setEditText(QStringLiteral("2015"));
    f.find<QPushButton>(control::kAnnualQuery)->click();
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("抱歉！无2015年度故障统计记录!")});
    EXPECT_EQ(months->rows(), 1);
    EXPECT_TRUE(f.annualChart().isEmpty());
    EXPECT_TRUE(f.annualChart().title.isEmpty());

    // Picking a year from the list shows its figures at once.
    year->setCurrentIndex(year->findText(QStringLiteral("2023")));
    // setCurrentIndex does not emit activated, so the test emits it itself as a pick from the list
    // would.
    emit year->activated(year->currentIndex());
    EXPECT_EQ(f.annualChart().title, QStringLiteral("2023年月度所有故障频率图表"));
    EXPECT_EQ(months->rows(), 13);
}

TEST(StatisticsWindow, ChartPrintsArePagesOfVectors)
{
    StatisticsWindowFixture f;
    QTemporaryDir dir;
    QString pdf;
    int asked = 0;
    // Counts printer requests and sends each print to the path in pdf. Because pdf is captured by
    // reference, every case below can redirect the output by reassigning it.
    f.window->setPrinterChooser([&](QPrinter &printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // Nothing to print yet: refused with the window's own words, before any printer is asked for.
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::FrequencyTabIndex);
    f.find<QPushButton>(control::kChartPrint)->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("没有此段时间的记录！请重新输入。")});

    // A period query gives the frequency chart something to print.
    f.query(kFrom, kTo, QStringLiteral("所有"));
    // The annual tab prints the year in its box even before 确定 was pressed.
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::AnnualTabIndex);
    f.find<QComboBox>(control::kYear)->setEditText(QStringLiteral("2024"));
    f.find<QComboBox>(control::kAnnualShift)->setEditText(QStringLiteral("夜班"));
    ASSERT_TRUE(f.annualChart().isEmpty());
    // The frequency print must show the period in the same caption format the reports use.
    const QString period = reports::periodCaption(kFrom, kTo);
    const struct {
        const char *name;
        int tab;
        const char *printButton;
        QStringList texts;
    } cases[] = {
        // Every printed chart names the period and the shift of its figures.
        {"frequency chart", ui::StatisticsWindow::FrequencyTabIndex, control::kChartPrint,
         {"故障发生频率图", "F1", "F2", "累计故障次数（次）", "累计故障时间（小时）", period, "班次：所有"}},
        {"annual chart", ui::StatisticsWindow::AnnualTabIndex, control::kAnnualPrint,
         {"2024年月度夜班故障频率图表", "2024-01-01 至 2024-12-31", "班次：夜班", "月份"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.dialogs->clear();
        asked = 0;
        pdf = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        f.find<QTabWidget>("SSTab1")->setCurrentIndex(c.tab);
        f.find<QPushButton>(c.printButton)->click();
        EXPECT_EQ(asked, 1);
        // After a successful print the window shows its printer reminder, so exactly this one
        // message is expected.
        EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("请确认打印机正确设置和连接")});
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const int pages = test::pdfPageCount(pdf);
        // A negative page count means the PDF cannot be read back. GTEST_SKIP ends the whole test,
        // so the checks after the loop do not run either.
        if (pages < 0)
            GTEST_SKIP() << "poppler-utils are not installed";
        EXPECT_EQ(pages, 1);
        const auto text = test::pdfText(pdf);
        ASSERT_TRUE(text);
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text->contains(expected)) << expected.toStdString() << "\n" << text->toStdString();
    }

    // A year without records: refused with the window's message, no page and no printer question.
    f.dialogs->clear();
    asked = 0;
    // 2015 has no records, so the print is refused before any printer is asked for.
    f.find<QComboBox>(control::kYear)->setEditText(QStringLiteral("2015"));
    f.find<QPushButton>(control::kAnnualPrint)->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("抱歉！无2015年度故障统计记录!")});

    // A cancelled print dialog prints nothing and says nothing.
    f.dialogs->clear();
    // The chooser now returns false, as a cancelled print dialog would, and no message may follow.
    f.window->setPrinterChooser([](QPrinter &) { return false; });
    f.find<QPushButton>(control::kChartPrint)->click();
    EXPECT_TRUE(f.dialogs->texts().isEmpty());
}
