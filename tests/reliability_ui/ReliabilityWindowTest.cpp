#include "reliability/ui/ReliabilityWindow.h"
#include "reliability/ui/ReliabilityPlotWidget.h"

#include "db/DataStore.h"
#include "reliability/ReliabilityTable.h"
#include "widgets/Grid.h"

#include "ReliabilityFixture.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin;

namespace {

struct ReliabilityWindowFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::ReliabilityWindow> window;

    template <typename T> T *find(const char *name) { return window->findChild<T *>(QString::fromUtf8(name)); }
    ui::Grid *result() { return find<ui::Grid>(ui::ReliabilityWindow::kResultGrid); }
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < reliability::kReliabilityGridColumns; ++c)
            cells << result()->text(r, c);
        return cells;
    }
    // The fixture over 2024, every equipment and fault type selected.
    void openAndRun(const QString &costRatio = QStringLiteral("5"))
    {
        test::addReliabilityFixture(database);
        window = std::make_unique<ui::ReliabilityWindow>();
        find<QDateEdit>(ui::ReliabilityWindow::kStartDatePicker)->setDate(test::fixtureStart());
        find<QDateEdit>(ui::ReliabilityWindow::kEndDatePicker)->setDate(test::fixtureEnd());
        find<QLineEdit>(ui::ReliabilityWindow::kCostRatioBox)->setText(costRatio);
        find<QPushButton>(ui::ReliabilityWindow::kSelectAllEquipmentButton)->click();
        find<QPushButton>(ui::ReliabilityWindow::kSelectAllFaultTypesButton)->click();
        find<QPushButton>(ui::ReliabilityWindow::kRunButton)->click();
    }
};

// A grid cell shows a figure rounded to fewer decimals than the CLI's four: they agree when the CLI's
// value rounds to the cell within half a unit of the cell's last digit.
void expectSameFigure(const QString &cell, const QString &cli, const std::string &where)
{
    if (cell.isEmpty() || cli.isEmpty()) {
        EXPECT_EQ(cell.isEmpty(), cli.isEmpty()) << where;
        return;
    }
    const int decimals = cell.contains(u'.') ? int(cell.size() - cell.indexOf(u'.') - 1) : 0;
    EXPECT_NEAR(cell.toDouble(), cli.toDouble(), 0.5 * std::pow(10.0, -decimals) + 1e-9) << where;
}

} // namespace

TEST(ReliabilityWindow, LoadState)
{
    ReliabilityWindowFixture f;
    test::addReliabilityFixture(f.database);
    f.window = std::make_unique<ui::ReliabilityWindow>();
    EXPECT_EQ(f.window->objectName(), QStringLiteral("frmreliability"));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("可靠性分析"));
    EXPECT_EQ(f.find<QLineEdit>(ui::ReliabilityWindow::kCostRatioBox)->text(), QStringLiteral("5"));
    EXPECT_EQ(f.find<QLineEdit>(ui::ReliabilityWindow::kMaintenanceCycleBox)->text(), QStringLiteral("14"));
    EXPECT_EQ(f.find<QListWidget>(ui::ReliabilityWindow::kFaultTypeList)->count(), 5);
    EXPECT_EQ(f.row(0), reliability::reliabilityGridHeadings());
    EXPECT_EQ(f.row(0).mid(1), (QStringList{"故障类型", "失效次数", "删失数", "MTBF(天)", "平均间隔(天)", "MTTR(小时)",
                                            "可用度", "β", "η(天)", "失效模式", "B10寿命(天)", "建议周期(天)",
                                            "当前周期", "趋势"}));
}

// The window and quorin-cli reliability give the same figures for the same inputs.
TEST(ReliabilityWindow, SameFiguresAsTheCommandLineTool)
{
    ReliabilityWindowFixture f;
    f.openAndRun();
    ASSERT_EQ(f.result()->rows(), 4) << f.dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(f.row(1)[1], test::kGearFault);
    EXPECT_EQ(f.row(3), (QStringList{"3", "轴承磨损", "5", "2", "242.0", "9.7", "4.20", "0.9993", "", "", "数据不足", "", "",
                                     "14", "改善（U=-3.68）"}));

    db::closeApplicationDatabase();
    QProcess cli;
    cli.start(QStringLiteral(QUORIN_CLI_PATH), {QStringLiteral("reliability"), QStringLiteral("--db"), f.database.path(),
                                                 QStringLiteral("--from"), QStringLiteral("2024-01-01"),
                                                 QStringLiteral("--to"), QStringLiteral("2024-12-31")});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QList<QStringList> lines;
    for (const QString &line : QString::fromUtf8(cli.readAllStandardOutput()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.split(u',');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], reliability::reliabilityCsvHeadings());
    for (int r = 1; r <= 3; ++r) {
        const QStringList grid = f.row(r);
        const QStringList csv = lines[r];
        const std::string where = grid[1].toStdString();
        EXPECT_EQ(grid[0], csv[0]) << where;
        EXPECT_EQ(grid[1], csv[1]) << where;
        EXPECT_EQ(grid[2], csv[2]) << where;
        EXPECT_EQ(grid[3], csv[3]) << where;
        expectSameFigure(grid[4], csv[4], where + " MTBF");
        expectSameFigure(grid[5], csv[5], where + " mean");
        expectSameFigure(grid[6], csv[6], where + " MTTR");
        expectSameFigure(grid[7], csv[7], where + " availability");
        // From ten intervals the grid shows the likelihood fit, below ten the regression.
        const bool likelihood = !csv[8].isEmpty() && csv[2].toInt() - 2 >= 10;
        expectSameFigure(grid[8], likelihood ? csv[8] : csv[10], where + " beta");
        expectSameFigure(grid[9], likelihood ? csv[9] : csv[11], where + " eta");
        EXPECT_EQ(grid[10], csv[12]) << where;
        expectSameFigure(grid[11], csv[13], where + " B10");
        expectSameFigure(grid[12], csv[14], where + " cycle");
        expectSameFigure(grid[13].section(u'（', 0, 0), csv[15], where + " T");
        EXPECT_TRUE(grid[14].startsWith(csv[16])) << where;
        expectSameFigure(grid[14].section(u'=', 1).chopped(1), csv[17], where + " U");
    }
}

TEST(ReliabilityWindow, HeadingsSortAndRowsShowTheirPlots)
{
    ReliabilityWindowFixture f;
    f.openAndRun();
    ASSERT_EQ(f.result()->rows(), 4);
    // The first row's plots show after a run.
    auto *weibull = f.find<ui::ReliabilityPlotWidget>(ui::ReliabilityWindow::kWeibullPlot);
    auto *curve = f.find<ui::ReliabilityPlotWidget>(ui::ReliabilityWindow::kReliabilityCurve);
    ASSERT_TRUE(weibull && curve && weibull->data() && curve->data());
    EXPECT_EQ(weibull->data()->faultType, test::kGearFault);
    EXPECT_TRUE(weibull->data()->fit);
    EXPECT_EQ(weibull->data()->points.size(), 14u);
    EXPECT_TRUE(curve->data()->recommendedDays);

    // MTBF: 30-odd days (齿轮断齿), 242, 334; then the other way round.
    emit f.result()->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(f.row(1)[1], test::kGearFault);
    EXPECT_EQ(f.row(3)[1], QStringLiteral("电机过热"));
    emit f.result()->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(f.row(1)[1], QStringLiteral("电机过热"));
    EXPECT_EQ(f.row(3)[1], test::kGearFault);

    // Choosing a row without a fit: its points, no fitted line.
    f.window->chooseRow(2);
    EXPECT_EQ(weibull->data()->faultType, QStringLiteral("轴承磨损"));
    EXPECT_FALSE(weibull->data()->fit);
    ASSERT_TRUE(f.window->chosenRow());
    EXPECT_EQ(f.window->chosenRow()->faultType, QStringLiteral("轴承磨损"));
}

TEST(ReliabilityWindow, RefusesABadCostRatio)
{
    ReliabilityWindowFixture f;
    f.openAndRun(QStringLiteral("0"));
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("费用比应为大于0的数！请重新输入！")});
    EXPECT_EQ(f.result()->rows(), 2); // the heading row and one empty row
    EXPECT_TRUE(f.window->rows().isEmpty());
}

TEST(ReliabilityWindow, ExportsBothFitsForASpreadsheet)
{
    ReliabilityWindowFixture f;
    f.openAndRun();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("可靠性.csv"));
    f.dialogs->saveReplies << path;
    f.dialogs->clear();
    f.find<QPushButton>(ui::ReliabilityWindow::kExportButton)->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.dialogs->texts().join(u'|').toStdString();
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // the mark by which Excel reads UTF-8
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(text.startsWith(QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(text.contains(QStringLiteral("3,轴承磨损,5,2,242.0000,")));
}
