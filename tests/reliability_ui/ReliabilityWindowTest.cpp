#include "reliability/ui/ReliabilityWindow.h"
#include "reliability/ui/ReliabilityPlotWidget.h"

#include "analysis/ui/CycleInputFrames.h"
#include "db/DataStore.h"
#include "reliability/ReliabilityCharts.h"
#include "reliability/ReliabilityTable.h"
#include "widgets/Grid.h"

#include "ReliabilityFixture.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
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
    // The lowest frequency does not decide who takes part here: the window has no box for it.
    EXPECT_EQ(f.find<QLineEdit>(ui::CycleInputFrames::kMinFrequencyBox), nullptr);
    ASSERT_NE(f.find<QCheckBox>(ui::ReliabilityWindow::kByModelBox), nullptr);
    EXPECT_FALSE(f.find<QCheckBox>(ui::ReliabilityWindow::kByModelBox)->isChecked());
    EXPECT_EQ(f.find<QCheckBox>(ui::ReliabilityWindow::kByModelBox)->text(), QStringLiteral("按型号分组"));
    EXPECT_EQ(f.row(0), reliability::reliabilityGridHeadings());
    EXPECT_EQ(f.row(0).mid(1), (QStringList{"故障类型", "失效次数", "删失数", "MTBF(天)", "平均间隔(天)", "MTTR(小时)",
                                            "可用度", "β", "β区间(90%)", "η(天)", "p值", "失效模式", "B10寿命(天)",
                                            "建议周期(天)", "周期范围(天)", "节省", "当前周期", "趋势"}));
    // Every heading says in one line what it means.
    for (int c = 0; c < reliability::kReliabilityGridColumns; ++c) {
        const QString tip = f.result()->headingToolTip(c);
        EXPECT_FALSE(tip.isEmpty()) << c;
        EXPECT_FALSE(tip.contains(u'\n')) << c;
        EXPECT_EQ(tip, reliability::reliabilityGridHeadingTips()[c]);
    }
}

// The window and quorin-cli reliability give the same figures for the same inputs.
TEST(ReliabilityWindow, SameFiguresAsTheCommandLineTool)
{
    ReliabilityWindowFixture f;
    f.openAndRun();
    ASSERT_EQ(f.result()->rows(), 5) << f.dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(f.row(1)[1], test::kGearFault);
    EXPECT_EQ(f.row(4), (QStringList{"4", "轴承磨损", "5", "2", "241.7", "9.3", "4.20", "0.9993", "", "", "", "", "数据不足",
                                     "", "", "", "", "14", "改善（U=-3.70）"}));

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
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], reliability::reliabilityCsvHeadings());
    const auto bound = [](const QString &range, int end) { return range.isEmpty() ? range : range.split(u'–')[end]; };
    for (int r = 1; r <= 4; ++r) {
        const QStringList grid = f.row(r);
        const QStringList csv = lines[r];
        const std::string where = grid[1].toStdString();
        EXPECT_EQ(grid.mid(0, 4), csv.mid(0, 4)) << where;
        expectSameFigure(grid[4], csv[4], where + " MTBF");
        expectSameFigure(grid[5], csv[5], where + " mean");
        expectSameFigure(grid[6], csv[6], where + " MTTR");
        expectSameFigure(grid[7], csv[7], where + " availability");
        expectSameFigure(grid[8], csv[8], where + " beta");
        expectSameFigure(bound(grid[9], 0), csv[9], where + " beta lower");
        expectSameFigure(bound(grid[9], 1), csv[10], where + " beta upper");
        expectSameFigure(grid[10], csv[11], where + " eta");
        if (grid[11] != QStringLiteral("<0.0001"))
            expectSameFigure(grid[11], csv[14], where + " p");
        EXPECT_EQ(grid[12], csv[15]) << where;
        expectSameFigure(grid[13], csv[18], where + " B10");
        expectSameFigure(grid[14], csv[21], where + " cycle");
        expectSameFigure(bound(grid[15], 0), csv[22], where + " cycle lower");
        expectSameFigure(bound(grid[15], 1), csv[23], where + " cycle upper");
        expectSameFigure(QString(grid[16]).remove(u'%'), csv[24], where + " saving");
        expectSameFigure(grid[17].section(u'（', 0, 0), csv[25], where + " T");
        EXPECT_TRUE(grid[18].startsWith(csv[26])) << where;
        expectSameFigure(grid[18].section(u'=', 1).chopped(1), csv[27], where + " U");
    }
    // 齿轮断齿 wears out: a cycle, its range and its saving.
    EXPECT_FALSE(f.row(1)[14].isEmpty());
    EXPECT_TRUE(f.row(1)[15].contains(u'–'));
    EXPECT_TRUE(f.row(1)[16].endsWith(u'%'));
}

// The highlight and the plots stay with the chosen fault type when the rows are sorted.
// 按型号分组 in the window gives the rows of quorin-cli reliability --by-model: one per fault type
// and model, the model in the fault type's cell ("（未填型号）" for machines without one).
TEST(ReliabilityWindow, GroupedByModelLikeTheCommandLineTool)
{
    ReliabilityWindowFixture f;
    test::addReliabilityFixture(f.database);
    QSqlQuery setModel(f.database.database());
    ASSERT_TRUE(setModel.exec(QStringLiteral("UPDATE 设备信息表 SET 型号 = 'CK6140' WHERE 设备编号 = 'A-1'")));
    f.window = std::make_unique<ui::ReliabilityWindow>();
    f.find<QDateEdit>(ui::ReliabilityWindow::kStartDatePicker)->setDate(test::fixtureStart());
    f.find<QDateEdit>(ui::ReliabilityWindow::kEndDatePicker)->setDate(test::fixtureEnd());
    f.find<QCheckBox>(ui::ReliabilityWindow::kByModelBox)->setChecked(true);
    f.find<QPushButton>(ui::ReliabilityWindow::kSelectAllEquipmentButton)->click();
    f.find<QPushButton>(ui::ReliabilityWindow::kSelectAllFaultTypesButton)->click();
    f.find<QPushButton>(ui::ReliabilityWindow::kRunButton)->click();
    QStringList labels;
    for (int r = 1; r < f.result()->rows(); ++r)
        labels << f.row(r)[1];
    EXPECT_TRUE(labels.contains(test::kGearFault + QStringLiteral("（CK6140）"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("轴承磨损（未填型号）"))) << labels.join(u'|').toStdString();

    db::closeApplicationDatabase();
    QProcess cli;
    cli.start(QStringLiteral(QUORIN_CLI_PATH), {QStringLiteral("reliability"), QStringLiteral("--db"), f.database.path(),
                                                 QStringLiteral("--from"), QStringLiteral("2024-01-01"),
                                                 QStringLiteral("--to"), QStringLiteral("2024-12-31"),
                                                 QStringLiteral("--by-model")});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QList<QStringList> lines;
    for (const QString &line : QString::fromUtf8(cli.readAllStandardOutput()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.split(u',');
    ASSERT_EQ(lines.size(), labels.size() + 1);
    EXPECT_EQ(lines[0], reliability::reliabilityCsvHeadings(true));
    for (int r = 1; r < lines.size(); ++r)
        EXPECT_EQ(lines[r][1] + QStringLiteral("（") + lines[r][2] + QStringLiteral("）"), labels[r - 1]);
}

TEST(ReliabilityWindow, HeadingsSortAndTheChoiceFollows)
{
    ReliabilityWindowFixture f;
    f.openAndRun();
    ASSERT_EQ(f.result()->rows(), 5);
    // The first row is chosen after a run: its plots, its highlight.
    auto *weibull = f.find<ui::ReliabilityPlotWidget>(ui::ReliabilityWindow::kWeibullPlot);
    auto *curve = f.find<ui::ReliabilityPlotWidget>(ui::ReliabilityWindow::kReliabilityCurve);
    ASSERT_TRUE(weibull && curve && weibull->data() && curve->data());
    EXPECT_EQ(weibull->data()->faultType, test::kGearFault);
    EXPECT_TRUE(weibull->data()->fit);
    EXPECT_TRUE(weibull->data()->covariance);
    EXPECT_EQ(weibull->data()->points.size(), 21u);
    EXPECT_TRUE(curve->data()->recommendedDays);
    EXPECT_EQ(f.result()->highlightedRow(), 1);

    // Choose 轴承磨损 (row 4), then sort by MTTR (1, 2, 3.48, 4.2) both ways: it moves, the choice follows.
    f.window->chooseRow(4);
    EXPECT_EQ(weibull->data()->faultType, QStringLiteral("轴承磨损"));
    EXPECT_FALSE(weibull->data()->fit);
    EXPECT_EQ(f.result()->highlightedRow(), 4);
    for (int click = 0; click < 2; ++click) {
        emit f.result()->horizontalHeader()->sectionClicked(6);
        const int shown = f.window->chosenGridRow();
        ASSERT_GT(shown, 0);
        EXPECT_EQ(f.row(shown)[1], QStringLiteral("轴承磨损")) << click;
        EXPECT_EQ(f.result()->highlightedRow(), shown) << click;
        EXPECT_EQ(weibull->data()->faultType, QStringLiteral("轴承磨损")) << click;
        ASSERT_TRUE(f.window->chosenRow());
        EXPECT_EQ(f.window->chosenRow()->faultType, QStringLiteral("轴承磨损"));
    }
    EXPECT_EQ(f.row(1)[1], QStringLiteral("轴承磨损")); // descending MTTR: 4.2 first
}

TEST(ReliabilityWindow, RefusesABadCostRatio)
{
    ReliabilityWindowFixture f;
    f.openAndRun(QStringLiteral("0"));
    EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("费用比应为大于0的数！请重新输入！")});
    EXPECT_EQ(f.result()->rows(), 2); // the heading row and one empty row
    EXPECT_TRUE(f.window->rows().isEmpty());
}

// The spreadsheet file opens with the period and the parameters, then the CLI's table.
TEST(ReliabilityWindow, ExportsTheTableWithItsPeriodAndParameters)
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
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"可靠性分析", "统计时间,2024-01-01 至 2024-12-31", "时间间隔不低于（天）,3",
                                            "预防维修周期（天）,14", "费用比(故障/预防),5", "",
                                            reliability::reliabilityCsvHeadings().join(u',')}));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("4,轴承磨损,5,2,241.6667,")));
    EXPECT_EQ(lines.size(), 12); // four rows and the end of the last line
}

// With many lives the lowest median rank falls below every labelled probability: the axis still reaches it.
TEST(ReliabilityPlots, ProbabilityAxisReachesTheLowestPoint)
{
    for (const int n : {10, 700, 5000, 200000}) {
        const double lowest = 0.7 / (n + 0.4); // Benard's rank of the first of n
        const double bottom = reliability::probabilityAxisBottom(lowest);
        EXPECT_LE(bottom, lowest) << n;
        EXPECT_GT(bottom, lowest / 20) << n; // no needless empty decades
    }
    EXPECT_DOUBLE_EQ(reliability::probabilityAxisBottom(0.2), 0.01); // a few points: from 1%
}

// The band of the fitted line: at t = η the line crosses y = 0 and the band's half width is
// z·β·√Var(ln η); it widens away from the data's centre when ln β is uncertain.
TEST(ReliabilityPlots, BandOfTheFittedLine)
{
    const reliability::WeibullFit fit{2.0, 100};
    const reliability::LogCovariance covariance{0.01, 0.0025, 0.0};
    const auto [low, high] = reliability::weibullBand(fit, covariance, 100);
    EXPECT_NEAR(high, reliability::kNormalQuantile90 * 2 * 0.05, 1e-12);
    EXPECT_NEAR(low, -high, 1e-12);
    const auto [farLow, farHigh] = reliability::weibullBand(fit, covariance, 1000);
    EXPECT_GT(farHigh - farLow, high - low);
    EXPECT_LT(farLow, 2 * std::log(10.0));
    EXPECT_GT(farHigh, 2 * std::log(10.0));
}
