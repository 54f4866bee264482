// quorin-cli reliability against the hand-worked fixture.
#include "ReliabilityFixture.h"

#include "db/DataStore.h"
#include "reliability/AgeReplacement.h"
#include "reliability/ReliabilityFigures.h"
#include "reliability/WeibullFit.h"
#include "statistics/PdfText.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin;

namespace {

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
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

const QStringList kFixturePeriod = {QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"),
                                    QStringLiteral("2024-12-31")};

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
    ASSERT_EQ(rows.size(), 4);
    // 电机过热 over 366 days: failures at days 31 and 61, U = (31 + 61 − 2·183)/√(2·366²/12) ≈ −1.8338.
    EXPECT_EQ(rows[0].join(u','),
              QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天,平均间隔天,MTTR小时,可用度,β_MLE,η_MLE,β_回归,η_回归,"
                             "失效模式,B10天,建议周期天,当前周期天,趋势,U"));
    EXPECT_EQ(rows[2], (QStringList{"2", "电机过热", "2", "1", "334.0000", "30.0000", "2.0000", "0.9998", "", "", "", "",
                                    "数据不足", "", "", "14.0000", "无明显趋势", "-1.8338"}));
    EXPECT_EQ(rows[3], (QStringList{"3", "轴承磨损", "5", "2", "242.0000", "9.6667", "4.2000", "0.9993", "", "", "", "",
                                    "数据不足", "", "", "14.0000", "改善", "-3.6783"}));

    // 齿轮断齿: 12 + 4 failures, the repeat merged; intervals as the fixture lists them.
    const QStringList &gear = rows[1];
    EXPECT_EQ(gear[0], QStringLiteral("1"));
    EXPECT_EQ(gear[1], test::kGearFault);
    EXPECT_EQ(gear[2], QStringLiteral("16"));
    EXPECT_EQ(gear[3], QStringLiteral("2"));
    std::vector<double> complete;
    for (int gap : test::kGearGapsA)
        complete.push_back(gap);
    for (int gap : test::kGearGapsB)
        complete.push_back(gap);
    double sum = 0;
    for (double d : complete)
        sum += d;
    EXPECT_EQ(gear[4], QString::number((sum + 8 + 236) / 14, 'f', 4));
    EXPECT_EQ(gear[5], QString::number(sum / 14, 'f', 4));
    EXPECT_EQ(gear[6], QString::number((2 + 11 * 3 + 1 + 4 * 4) / 16.0, 'f', 4));
    const std::optional<reliability::WeibullFit> mle = reliability::fitWeibullMle(complete, test::kGearSuspensions);
    const std::optional<reliability::WeibullFit> regression =
        reliability::fitWeibullRegression(complete, test::kGearSuspensions);
    ASSERT_TRUE(mle && regression);
    EXPECT_EQ(gear[8], QString::number(mle->beta, 'f', 4));
    EXPECT_EQ(gear[9], QString::number(mle->eta, 'f', 4));
    EXPECT_EQ(gear[10], QString::number(regression->beta, 'f', 4));
    EXPECT_EQ(gear[11], QString::number(regression->eta, 'f', 4));
    // Ten intervals and more: the likelihood fit decides; gaps of 20–45 days wear out.
    EXPECT_GT(mle->beta, 1.1);
    EXPECT_EQ(gear[12], reliability::failurePatternText(reliability::patternOfShape(mle->beta)));
    const std::optional<reliability::AgeReplacementCycle> cycle = reliability::optimalAgeReplacement(*mle, 1, 5);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(gear[14], QString::number(cycle->days, 'f', 4));
    EXPECT_EQ(gear[13], QString::number(mle->eta * std::pow(-std::log(0.9), 1 / mle->beta), 'f', 4));
}

TEST_F(ReliabilityCli, SortsLikeTheWindow)
{
    const CliRun run = runReliability(path(), kFixturePeriod + QStringList{"--sort", "MTBF(天)", "--descending"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QStringList> rows = rowsOf(run.out);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][1], QStringLiteral("电机过热"));
    EXPECT_EQ(rows[2][1], QStringLiteral("轴承磨损"));
    EXPECT_EQ(rows[3][1], test::kGearFault);
}

TEST_F(ReliabilityCli, PdfWithThePlot)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("可靠性.pdf"));
    const CliRun run = runReliability(path(), kFixturePeriod + QStringList{"--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::optional<QString> text = test::pdfText(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char *expected : {"设备可靠性分析报表", "2024-01-01 至 2024-12-31", "费用比(故障/预防)=5", "轴承磨损",
                                 "威布尔概率图：齿轮断齿", "可靠度曲线", "建议周期", "共 3 种故障类型"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(ReliabilityCli, Refusals)
{
    QTemporaryDir dir;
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const CliRun run = runReliability(path(), kFixturePeriod + c.options);
        EXPECT_EQ(run.exitCode, 2) << c.options.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}
