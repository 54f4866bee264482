// quorin-cli reliability against the hand-worked fixture.
#include "ReliabilityFixture.h"

#include "db/DataStore.h"
#include "reliability/AgeReplacement.h"
#include "reliability/ReliabilityFigures.h"
#include "reliability/TruncatedWeibull.h"
#include "reliability/WeibullFit.h"
#include "statistics/PdfText.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin;

namespace {

// Runs the built command-line tool's reliability command against the hand-worked fixture database
// and checks its CSV against figures the test recomputes with the same reliability library.
// runReliability always puts "reliability --db <path>" before the given options and returns the
// exit code, the standard output bytes and the standard error text. rowsOf turns that output into
// rows of cells. Before each test, the ReliabilityCli fixture fills its database and then closes
// the application database, and only then does any tool run start. The tests cover the table, the
// --output file, sorting, the PDF report, and option combinations that are refused with exit code
// 2.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

CliRun runReliability(const QString &path, const QStringList &options)
{
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH),
                  QStringList{QStringLiteral("reliability"), QStringLiteral("--db"), path} + options);
    // Waits at most two minutes, then reads whatever the process wrote to either stream.
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The whole of 2024, shared by every test, so each run looks at the same records.
const QStringList kFixturePeriod = {QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"),
                                    QStringLiteral("2024-12-31")};

// Splits on CRLF with SkipEmptyParts, so the final line break adds no row; cells are split on
// every comma with no quoting, so the checked cells must not contain commas.
QList<QStringList> rowsOf(const QByteArray &out)
{
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(u',');
    return rows;
}

class ReliabilityCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture goes in first, then the application's connection is closed, so the child
        // process finds the data written and the file free.
        test::addReliabilityFixture(m_database);
        db::closeApplicationDatabase();
    }
    QString path() const { return m_database.path(); }

private:
    test::TestDatabase m_database;
};

} // namespace

TEST_F(ReliabilityCli, CsvByHand)
{
    const CliRun run = runReliability(path(), kFixturePeriod);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QStringList> rows = rowsOf(run.out);
    // The heading plus one row per fault type; the PDF test expects 4 types.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].join(u','),
              QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天,平均间隔天,MTTR小时,可用度,β,β下限,β上限,η天,η下限,η上限,"
                             "p值,失效模式,最佳分布,ΔAIC,B10天,B10下限,B10上限,建议周期天,周期下限,周期上限,节省百分比,"
                             "当前周期天,趋势,U,β_回归,η_回归"));
    // 电机过热, A-1 observed from Jan 1 for 366 days: failures at the middle of days 31 and 61,
    // U = (31.5 + 61.5 − 2·183)/√(2·366²/12).
    const double motorU = (31.5 + 61.5 - 366) / std::sqrt(2 * 366.0 * 366 / 12);
    // Motor overheating has too few lives for a fit, so the Weibull, B10 and cycle cells stay
    // empty and the pattern reads 数据不足; its U works out to (93 − 366)/√22326 ≈ −273/149.42 ≈
    // −1.8271.
    EXPECT_EQ(rows[2], (QStringList{"2", "电机过热", "2", "1", "334.0000", "30.0000", "2.0000", "0.9998", "", "", "", "",
                                    "", "", "", "数据不足", "", "", "", "", "", "", "", "", "", "14.0000", "无明显趋势",
                                    QString::number(motorU, 'f', 4), "", ""}));
    // 液压泄漏: one failure of B-2 takes part now that the minimum frequency is the cycle analysis's alone.
    EXPECT_EQ(rows[3][1], QStringLiteral("液压泄漏"));
    EXPECT_EQ(rows[3][3], QStringLiteral("1"));
    EXPECT_EQ(rows[4][1], QStringLiteral("轴承磨损"));
    EXPECT_EQ(rows[4][5], QStringLiteral("9.3333")); // lives 8, 10, 10: the first from the Jan 2 repeat

    // 齿轮断齿: 12 + 11 failures, the repeat merged; the life after it starts at the repeat (one day later).
    const QStringList &gear = rows[1];
    EXPECT_EQ(gear[0], QStringLiteral("1"));
    EXPECT_EQ(gear[1], test::kGearFault);
    EXPECT_EQ(gear[2], QStringLiteral("23"));
    EXPECT_EQ(gear[3], QStringLiteral("2"));
    std::vector<double> complete;
    for (int gap : test::kGearGapsA)
        complete.push_back(gap);
    // The second life of A is shortened by one day because it is counted from the merged repeat.
    complete[1] -= 1;
    for (int gap : test::kGearGapsB)
        complete.push_back(gap);
    double sum = 0;
    for (double d : complete)
        sum += d;
    // MTBF adds 8 and 12 to the total of the complete lives before dividing by 21; the average
    // interval on the next line divides only the complete lives' total.
    EXPECT_EQ(gear[4], QString::number((sum + 8 + 12) / 21, 'f', 4));
    EXPECT_EQ(gear[5], QString::number(sum / 21, 'f', 4));
    // MTTR is the hours over all 23 failures: (2 + 33 + 1 + 44) / 23 = 80 / 23 ≈ 3.4783.
    EXPECT_EQ(gear[6], QString::number((2 + 11 * 3 + 1 + 11 * 4) / 23.0, 'f', 4));
    // The fit truncated at 3 − 0.5 days with the two suspensions.
    const reliability::LifeData lives{complete, test::kGearSuspensions, 2.5};
    const std::optional<reliability::TruncatedWeibullFit> fit = reliability::fitTruncatedWeibull(lives);
    const std::optional<reliability::WeibullFit> regression = reliability::fitTruncatedRegression(lives);
    // The fit, its β bounds and the regression must all exist before the dereferences below.
    ASSERT_TRUE(fit && fit->betaBounds && regression);
    EXPECT_EQ(gear[8], QString::number(fit->fit.beta, 'f', 4));
    EXPECT_EQ(gear[9], QString::number(fit->betaBounds->lower, 'f', 4));
    EXPECT_EQ(gear[10], QString::number(fit->betaBounds->upper, 'f', 4));
    EXPECT_EQ(gear[11], QString::number(fit->fit.eta, 'f', 4));
    EXPECT_EQ(gear[18], QString::number(fit->b10Days, 'f', 4));
    EXPECT_EQ(gear[28], QString::number(regression->beta, 'f', 4));
    EXPECT_EQ(gear[29], QString::number(regression->eta, 'f', 4));
    // Gaps of 19–45 days wear out clearly: the lower bound of β is above 1, and the cycle saves more than 5%.
    EXPECT_GT(fit->betaBounds->lower, 1);
    EXPECT_EQ(gear[15], reliability::failurePatternText(reliability::patternOfBounds(fit->fit.beta, *fit->betaBounds)));
    // The 5 matches the cost ratio the PDF report prints as 费用比(故障/预防)=5.
    const std::optional<reliability::AgeReplacementCycle> cycle = reliability::optimalAgeReplacement(fit->fit, 1, 5);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(gear[21], QString::number(cycle->days, 'f', 4));
    EXPECT_EQ(gear[24], QString::number(100 * cycle->saving, 'f', 4));
    // The cycle's interval must strictly bracket the point estimate.
    EXPECT_LT(gear[22].toDouble(), cycle->days);
    EXPECT_GT(gear[23].toDouble(), cycle->days);
}

// --output writes the same table for a spreadsheet: the byte order mark, then the heading.
TEST_F(ReliabilityCli, OutputFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("可靠性.csv"));
    const CliRun run = runReliability(path(), kFixturePeriod + QStringList{"--output", file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The UTF-8 byte order mark EF BB BF comes before the heading; the rest must match the
    // streamed output exactly.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const CliRun stream = runReliability(path(), kFixturePeriod);
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), QString::fromUtf8(stream.out));
    // --output and --pdf together are refused with exit code 2.
    const CliRun both = runReliability(path(), kFixturePeriod + QStringList{"--output", file, "--pdf", file});
    EXPECT_EQ(both.exitCode, 2);
}

TEST_F(ReliabilityCli, SortsLikeTheWindow)
{
    // The sort key is the window's column heading MTBF(天), not the CSV heading MTBF天.
    const CliRun run = runReliability(path(), kFixturePeriod + QStringList{"--sort", "MTBF(天)", "--descending"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QStringList> rows = rowsOf(run.out);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1][1], QStringLiteral("液压泄漏")); // no MTBF: an empty cell is the lowest, first going down
    EXPECT_EQ(rows[2][1], QStringLiteral("电机过热"));
    EXPECT_EQ(rows[3][1], QStringLiteral("轴承磨损"));
    EXPECT_EQ(rows[4][1], test::kGearFault);
}

TEST_F(ReliabilityCli, PdfWithThePlot)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("可靠性.pdf"));
    const CliRun run = runReliability(path(), kFixturePeriod + QStringList{"--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::optional<QString> text = test::pdfText(pdf);
    // pdfText yields nothing when the converter is missing, so the test is skipped rather than
    // failed.
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char *expected : {"设备可靠性分析报表", "2024-01-01 至 2024-12-31", "费用比(故障/预防)=5", "轴承磨损",
                                 "威布尔概率图：齿轮断齿", "可靠度曲线", "建议周期", "90%置信带", "共 4 种故障类型"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(ReliabilityCli, Refusals)
{
    QTemporaryDir dir;
    // Each case pairs options with a fragment that standard error must contain.
    const struct {
        QStringList options;
        const char *message;
    } cases[] = {
        {{"--cost-ratio", "0"}, "费用比应为大于0的数！请重新输入！"},
        {{"--cycle", "0"}, "预防维修周期应为大于0的数！请重新输入！"},
        {{"--sort", "nothing"}, "--sort 需要"},
        {{"--plot", "齿轮断齿"}, "--plot 只与 --pdf 一起使用"},
        {{"--pdf", dir.filePath("x.pdf"), "--plot", "皮带断裂"}, "故障类型 '皮带断裂' 没有结果行"},
        {{"--type", "不存在"}, "数据文件中没有故障类型 '不存在'"},
    };
    // Every refusal must exit with 2, explain itself on standard error and write nothing to
    // standard output.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const CliRun run = runReliability(path(), kFixturePeriod + c.options);
        EXPECT_EQ(run.exitCode, 2) << c.options.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}
