#include "statistics/ui/StatisticsWindow.h"

#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QSqlQuery>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 2, 29);

struct StatisticsWindowFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::StatisticsWindow> window;
    QList<QPair<QString, qint64>> presented; // report name, data rows

    StatisticsWindowFixture()
    {
        for (const char *number : {"B", "A", "C"})
            database.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
        for (const char *type : {"F1", "F2"})
            database.addFaultType(QString::fromUtf8(type));
        database.addRecord(QDate(2023, 12, 31), "A", "F1", 10, 5, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "A", "F1", 2.5, 1, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "B", "F2", 1, 2, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 1, 15), "A", "F1", 3, 1, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 2, 10), "C", "X", 4, 1, QStringLiteral("夜班"));
        window = std::make_unique<ui::StatisticsWindow>();
        window->setReportPresenter([this](const reports::ReportLayout &layout, const db::RecordSet &data) {
            presented << qMakePair(layout.name, data.recordCount());
        });
    }
    template <typename T> T *find(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ui::Grid *grid(const char *name) { return find<ui::Grid>(name); }
    QStringList row(const char *gridName, int r)
    {
        ui::Grid *g = grid(gridName);
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->text(r, c);
        return cells;
    }
    void query(const QDate &start, const QDate &end, const QString &shift)
    {
        find<QDateEdit>("Dp_start")->setDate(start);
        find<QDateEdit>("dp_end")->setDate(end);
        find<QComboBox>("Combo2")->setEditText(shift);
        find<QPushButton>("Command1")->click();
    }
};

} // namespace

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
    EXPECT_EQ(f.find<QDateEdit>("Dp_start")->date(), QDate::currentDate());
    EXPECT_EQ(f.find<QDateEdit>("dp_end")->date(), QDate::currentDate());
    auto *shift = f.find<QComboBox>("Combo2");
    EXPECT_TRUE(shift->isEditable());
    EXPECT_EQ(shift->currentText(), QStringLiteral("夜班"));
    EXPECT_EQ(shift->count(), 3);
    EXPECT_EQ(shift->itemText(2), QStringLiteral("所有"));
    EXPECT_EQ(f.find<QLineEdit>("Text3")->text(), QStringLiteral("20"));
    EXPECT_EQ(f.find<QLabel>("Label_count")->text(), QStringLiteral("共有记录："));
    EXPECT_FALSE(f.find<QPushButton>("Command3")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("cmd_pnt")->isEnabled());
    EXPECT_TRUE(f.find<QProgressBar>("progload")->isHidden());
    auto *years = f.find<QComboBox>("Combo1");
    EXPECT_EQ(years->count(), 14);
    EXPECT_EQ(years->itemText(0), QStringLiteral("2002"));
    EXPECT_EQ(years->itemText(13), QStringLiteral("2015"));
    EXPECT_EQ(years->currentText(), QStringLiteral("2006"));
    EXPECT_EQ(f.find<QComboBox>("Combo_bb")->currentText(), QStringLiteral("夜班"));
    EXPECT_EQ(f.find<QPushButton>("cmd_pnt")->text(), QStringLiteral("打印排名"));
    EXPECT_EQ(f.window->frequencyChart()->title(), QStringLiteral("故障发生频率图"));
    EXPECT_TRUE(f.window->frequencyChart()->series().isEmpty());
}

TEST(StatisticsWindow, StartAfterEndIsRefused)
{
    StatisticsWindowFixture f;
    f.query(kTo, kFrom, QStringLiteral("所有"));
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("输入起始日期应小于终止日期！请重新输入")});
    EXPECT_EQ(f.find<QLabel>("Label_count")->text(), QStringLiteral("共有记录："));
    EXPECT_EQ(f.grid("hsfGrid_gzdjb")->rows(), 1);
}

TEST(StatisticsWindow, PeriodQueryListsTotalsAndRanks)
{
    StatisticsWindowFixture f;
    ui::ProgressPanel::instance().setText(QStringLiteral("x"));
    f.query(kFrom, kTo, QStringLiteral("所有"));
    EXPECT_TRUE(f.dialogs->texts().isEmpty()) << f.dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(f.find<QLabel>("Label_count")->text(), QStringLiteral("共有记录:  4 条"));
    EXPECT_EQ(f.find<QLineEdit>("Text1")->text(), QStringLiteral("10.5小时"));
    EXPECT_EQ(f.find<QLineEdit>("Text2")->text(), QStringLiteral("5次"));
    ui::Grid *records = f.grid("hsfGrid_gzdjb");
    EXPECT_TRUE(records->isLazy());
    EXPECT_TRUE(records->isStriped());
    ASSERT_EQ(records->rows(), 5);
    EXPECT_EQ(records->text(1, 1), QStringLiteral("2024-01-01"));
    EXPECT_EQ(records->text(4, 4), QStringLiteral("X")); // not in the catalogue, but listed
    ui::Grid *ranking = f.grid("flexgrid1");
    EXPECT_TRUE(ranking->isStriped());
    ASSERT_EQ(ranking->rows(), 3);
    EXPECT_EQ(f.row("flexgrid1", 0), (QStringList{"故障字段", "累计时间", "累计次数"}));
    // Equal counts: more hours first.
    EXPECT_EQ(f.row("flexgrid1", 1), (QStringList{"F1", "5.5", "2"}));
    EXPECT_EQ(f.row("flexgrid1", 2), (QStringList{"F2", "1", "2"}));
    EXPECT_EQ(ranking->cellBackground(1, 2), ui::Grid::kStripeColour);
    EXPECT_EQ(ranking->cellBackground(2, 0), QColor(Qt::white));
    EXPECT_TRUE(f.find<QPushButton>("Command3")->isEnabled());
    EXPECT_TRUE(f.find<QPushButton>("cmd_pnt")->isEnabled());
    EXPECT_TRUE(ui::ProgressPanel::instance().text().isEmpty());
    EXPECT_TRUE(f.find<QProgressBar>("progload")->isHidden());

    // The frequency chart draws the ranking: bars by default, one category per fault type.
    const auto series = f.window->frequencyChart()->series();
    ASSERT_EQ(series.size(), 1);
    auto *bars = qobject_cast<QBarSeries *>(series[0]);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("累计时间"));
    EXPECT_EQ(bars->barSets()[1]->count(), 2);
}

TEST(StatisticsWindow, ShiftAndRankedCountNarrowTheQuery)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("夜班"));
    EXPECT_EQ(f.find<QLabel>("Label_count")->text(), QStringLiteral("共有记录:  2 条"));
    EXPECT_EQ(f.find<QLineEdit>("Text1")->text(), QStringLiteral("6.5小时"));
    ASSERT_EQ(f.grid("flexgrid1")->rows(), 2);
    EXPECT_EQ(f.row("flexgrid1", 1), (QStringList{"F1", "2.5", "1"}));

    // Every shift ranks two types, tied on occurrences; the box's leading number keeps the first.
    f.query(kFrom, kTo, QStringLiteral("所有"));
    ASSERT_EQ(f.grid("flexgrid1")->rows(), 3);
    f.find<QLineEdit>("Text3")->setText(QStringLiteral(" 1 type"));
    f.query(kFrom, kTo, QStringLiteral("所有"));
    ASSERT_EQ(f.grid("flexgrid1")->rows(), 2);
    EXPECT_EQ(f.row("flexgrid1", 1), (QStringList{"F1", "5.5", "2"}));
}

TEST(StatisticsWindow, EmptyPeriodKeepsTheLastResultsAndLocksPrinting)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("所有"));
    f.query(QDate(2025, 1, 1), QDate(2025, 1, 31), QStringLiteral("所有"));
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("没有此段时间的记录！请重新输入。")});
    EXPECT_EQ(f.find<QLabel>("Label_count")->text(), QStringLiteral("共有记录:  0 条"));
    EXPECT_EQ(f.grid("hsfGrid_gzdjb")->rows(), 1);
    EXPECT_EQ(f.find<QLineEdit>("Text1")->text(), QStringLiteral("10.5小时"));
    EXPECT_EQ(f.grid("flexgrid1")->rows(), 3);
    EXPECT_EQ(f.window->frequencyChart()->series().size(), 1);
    EXPECT_FALSE(f.find<QPushButton>("Command3")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("cmd_pnt")->isEnabled());
}

TEST(StatisticsWindow, EquipmentTabRanksAndListsAHistory)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("夜班")); // the rankings ignore the shift
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(2);
    ASSERT_EQ(f.grid("dgrid_gzph1")->rows(), 4);
    EXPECT_EQ(f.row("dgrid_gzph1", 0), (QStringList{"设备编号", "累计时间", "累计次数"}));
    EXPECT_EQ(f.row("dgrid_gzph1", 1), (QStringList{"A", "5.5", "2"}));
    EXPECT_EQ(f.row("dgrid_gzph1", 2), (QStringList{"B", "1", "2"}));
    EXPECT_EQ(f.row("dgrid_gzph2", 1), (QStringList{"A", "5.5", "2"}));
    EXPECT_EQ(f.row("dgrid_gzph2", 2), (QStringList{"C", "4", "1"}));
    EXPECT_TRUE(f.grid("dgrid_gzph1")->isStriped());
    EXPECT_EQ(f.find<QLabel>("lbmsg1")->text(), QStringLiteral("查询起始时间:  2024-01-01"));
    EXPECT_EQ(f.find<QLabel>("lbmsg2")->text(), QStringLiteral("查询终止时间:  2024-02-29"));

    auto *equipment = f.find<QComboBox>("Combo3");
    equipment->setEditText(QStringLiteral("typed"));
    f.window->refillEquipmentList();
    EXPECT_EQ(equipment->currentText(), QString());
    ASSERT_EQ(equipment->count(), 3);
    EXPECT_EQ(equipment->itemText(0), QStringLiteral("B"));
    equipment->setEditText(QStringLiteral("a"));
    f.find<QPushButton>("CMD_ACCEPT")->click();
    ui::Grid *history = f.grid("dgrid_djt");
    ASSERT_EQ(history->rows(), 3);
    EXPECT_EQ(history->text(1, 1), QStringLiteral("2024-01-15"));
    EXPECT_EQ(history->text(2, 1), QStringLiteral("2024-01-01"));
    EXPECT_TRUE(history->isStriped());

    // The ranking report prints the ranking by count once; the button waits for the next query.
    f.find<QPushButton>("cmd_pnt")->click();
    ASSERT_EQ(f.presented.size(), 1);
    EXPECT_EQ(f.presented[0], qMakePair(QStringLiteral("arp_单机台排名"), qint64(3)));
    EXPECT_FALSE(f.find<QPushButton>("cmd_pnt")->isEnabled());
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(0);
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(2);
    EXPECT_FALSE(f.find<QPushButton>("cmd_pnt")->isEnabled());
}

TEST(StatisticsWindow, RankingReportsCarryThePeriodAndTotals)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("所有"));
    f.find<QLineEdit>("Text3")->setText(QStringLiteral("15"));
    f.find<QPushButton>("Command3")->click();
    ASSERT_EQ(f.presented.size(), 1);
    EXPECT_EQ(f.presented[0], qMakePair(QStringLiteral("arp_故障频率"), qint64(2)));
    const auto job = f.window->faultTypeRankingReport();
    EXPECT_EQ(job.layout.control("vardate")->caption, QStringLiteral("2024-01-01 至 2024-02-29"));
    EXPECT_EQ(job.layout.control("varws")->caption, QStringLiteral("统计前15位故障类型"));
    EXPECT_EQ(job.layout.control("vartotalcs")->caption,
              QStringLiteral("共有记录4项,累计故障时间10.5小时,累计故障次数5次"));
    EXPECT_EQ(job.layout.control("txt_lx")->field, QStringLiteral("故障字段"));
    const reports::LaidOutReport laid = reports::layOutReport(job.layout, job.data, reports::PageGeometry::a4());
    QStringList types;
    for (const auto &item : laid.pages.value(0).items)
        if (item.name == QStringLiteral("txt_lx"))
            types << item.text;
    EXPECT_EQ(types, (QStringList{"F1", "F2"}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ranking.pdf"));
    ASSERT_TRUE(reports::writeReportPdf(job.layout, job.data, pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST(StatisticsWindow, EnteringTheEquipmentBoxRefillsItButItsOwnPopupDoesNot)
{
    StatisticsWindowFixture f;
    auto *equipment = f.find<QComboBox>("Combo3");
    equipment->setEditText(QStringLiteral("typed"));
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
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE 故障登记表")));
    f.query(kFrom, kTo, QStringLiteral("所有"));
    ASSERT_EQ(f.dialogs->texts().size(), 1);
    EXPECT_TRUE(f.dialogs->texts()[0].startsWith(QStringLiteral("查询错误: ")));
    EXPECT_EQ(f.find<QLabel>("Label_count")->text(), QStringLiteral("共有记录："));
    EXPECT_FALSE(f.find<QPushButton>("Command3")->isEnabled());
    EXPECT_TRUE(f.find<QProgressBar>("progload")->isHidden());

    f.dialogs->clear();
    f.find<QPushButton>("Command8")->click();
    ASSERT_EQ(f.dialogs->texts().size(), 1);
    EXPECT_TRUE(f.dialogs->texts()[0].startsWith(QStringLiteral("查询错误: ")));
}

TEST(StatisticsWindow, FrequencyChartStyles)
{
    StatisticsWindowFixture f;
    f.query(kFrom, kTo, QStringLiteral("所有"));
    f.find<QPushButton>("Command4")->click();
    auto series = f.window->frequencyChart()->series();
    ASSERT_EQ(series.size(), 1);
    auto *pie = qobject_cast<QPieSeries *>(series[0]);
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->count(), 2);
    EXPECT_TRUE(f.window->frequencyChart()->legend()->isVisible());
    f.find<QPushButton>("Command6")->click();
    series = f.window->frequencyChart()->series();
    ASSERT_EQ(series.size(), 1);
    auto *points = qobject_cast<QScatterSeries *>(series[0]);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->count(), 2);
    EXPECT_EQ(points->at(0), QPointF(5.5, 2)); // hours across, occurrences up
    f.find<QPushButton>("Command5")->click();
    series = f.window->frequencyChart()->series();
    ASSERT_EQ(series.size(), 1);
    EXPECT_NE(qobject_cast<QBarSeries *>(series[0]), nullptr);
}

TEST(StatisticsWindow, AnnualFiguresAndLineChart)
{
    StatisticsWindowFixture f;
    f.database.addRecord(QDate(2024, 11, 3), "B", "F2", 6, 4, QStringLiteral("夜班"));
    f.find<QTabWidget>("SSTab1")->setCurrentIndex(1);
    f.find<QComboBox>("Combo1")->setEditText(QStringLiteral("2024"));
    f.find<QComboBox>("Combo_bb")->setEditText(QStringLiteral("所有"));
    f.find<QPushButton>("Command8")->click();
    EXPECT_TRUE(f.dialogs->texts().isEmpty());
    ui::Grid *months = f.grid("hflexgrid1");
    ASSERT_EQ(months->rows(), 4);
    EXPECT_EQ(f.row("hflexgrid1", 0), (QStringList{"月份", "累计故障时间", "累计故障次数"}));
    EXPECT_EQ(f.row("hflexgrid1", 1), (QStringList{"1", "6.5", "4"}));
    EXPECT_EQ(f.row("hflexgrid1", 3), (QStringList{"11", "6", "4"}));
    EXPECT_FALSE(months->isStriped());
    QChart *chart = f.window->annualChart();
    EXPECT_EQ(chart->title(), QStringLiteral("2024年月度所有故障频率图表"));
    const auto series = chart->series();
    ASSERT_EQ(series.size(), 2);
    auto *hours = qobject_cast<QLineSeries *>(series[0]);
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->count(), 3);
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories(), (QStringList{"1", "2", "11"}));
    EXPECT_EQ(axis->titleText(), QStringLiteral("月份"));

    // A year without records: the message, an empty chart, the grid as it was.
    f.find<QComboBox>("Combo1")->setEditText(QStringLiteral("2015"));
    f.find<QPushButton>("Command8")->click();
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("抱歉！无2015年度故障统计记录!")});
    EXPECT_EQ(months->rows(), 4);
    EXPECT_TRUE(chart->series().isEmpty());
}

TEST(StatisticsWindow, ChartPrintDrawsOnePageAndAsksToCheckThePrinter)
{
    StatisticsWindowFixture f;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    int asked = 0;
    f.window->setPrinterChooser([&](QPrinter &printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    f.query(kFrom, kTo, QStringLiteral("所有"));
    f.find<QPushButton>("Command2")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("请确认打印机正确设置和连接")});
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    // The annual chart prints even with no figures; a cancelled print dialog says nothing.
    f.dialogs->clear();
    f.window->setPrinterChooser([](QPrinter &) { return false; });
    f.find<QPushButton>("Command7")->click();
    EXPECT_TRUE(f.dialogs->texts().isEmpty());
}
