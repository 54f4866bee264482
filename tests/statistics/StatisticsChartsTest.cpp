#include "statistics/StatisticsCharts.h"

#include "PdfText.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::statistics;

namespace {

QList<TypeCount> manyTypes(int n)
{
    QList<TypeCount> types;
    for (int i = 0; i < n; ++i)
        types << TypeCount{QStringLiteral("类型%1").arg(i + 1, 2, 10, QLatin1Char('0')), double(n - i) / 2, qint64(n - i)};
    return types;
}

} // namespace

TEST(StatisticsCharts, ManyTypesFoldIntoTheRest)
{
    const struct {
        const char *name;
        int types;
        qsizetype shown;
        const char *last;
    } cases[] = {
        {"fewer than the limit", 5, 5, "类型05"},
        {"exactly the limit", 20, 20, "类型20"},
        {"one more", 21, 21, "其余1项"},
        {"many more", 45, 21, "其余25项"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TypeCount> types = manyTypes(c.types);
        const QList<TypeCount> folded = foldTypes(types);
        ASSERT_EQ(folded.size(), c.shown);
        EXPECT_EQ(folded.back().type, QString::fromUtf8(c.last));
        qint64 total = 0, foldedTotal = 0;
        for (const TypeCount &t : types)
            total += t.count;
        for (const TypeCount &t : folded)
            foldedTotal += t.count;
        EXPECT_EQ(foldedTotal, total) << "the rest is summed, not dropped";
        EXPECT_EQ(folded.front().type, types.front().type);
    }
}

TEST(StatisticsCharts, VitalFewNamedUnderTheParetoChart)
{
    EXPECT_EQ(vitalFewCaption({{"A", 0, 70}, {"B", 0, 20}, {"C", 0, 10}}), QStringLiteral("关键少数（累计80%）：A、B"));
    EXPECT_EQ(vitalFewCaption({}), QString());
}

// A chart print is vector: the PDF holds the axis labels and names as text, on one page.
TEST(StatisticsCharts, PrintsOnePageOfTextAndLines)
{
    QTemporaryDir dir;
    const QList<TypeCount> types = manyTypes(30);
    const struct {
        const char *name;
        ChartData chart;
        QStringList texts;
    } cases[] = {
        {"bars", {kFrequencyChartTitle, ChartStyle::Bar, types, {}}, {"故障发生频率图", "故障次数", "类型01", "其余10项", "累计时间"}},
        {"pie", {kFrequencyChartTitle, ChartStyle::Pie, types, {}}, {"类型20 (11)", "其余10项 (55)"}},
        {"scatter", {kFrequencyChartTitle, ChartStyle::Scatter, types, {}}, {"累计时间", "故障次数"}},
        {"pareto", {kFrequencyChartTitle, ChartStyle::Pareto, types, {}}, {"80%", "100%", "累计百分比", "关键少数", "其余10项"}},
        {"months", {QStringLiteral("2024年月度所有故障频率图表"), ChartStyle::MonthlyLines, {},
                    {{1, 2, 3}, {2, 0, 0}, {3, 5, 1}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0},
                     {9, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 7, 2}}},
         {"2024年月度所有故障频率图表", "月份", "12", "累计故障次数"}},
        {"no figures", {kFrequencyChartTitle, ChartStyle::Bar, {}, {}}, {"故障发生频率图"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(writeChartPdf(c.chart, pdf, &error)) << error.toStdString();
        const int pages = test::pdfPageCount(pdf);
        if (pages < 0)
            GTEST_SKIP() << "poppler-utils are not installed";
        EXPECT_EQ(pages, 1);
        const auto text = test::pdfText(pdf);
        ASSERT_TRUE(text);
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text->contains(expected)) << expected.toStdString() << "\n" << text->toStdString();
    }
}

TEST(StatisticsCharts, PrintsOnAPrinterAtItsResolution)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printer.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(printChart({kFrequencyChartTitle, ChartStyle::Pareto, manyTypes(3), {}}, printer));
    const int pages = test::pdfPageCount(pdf);
    if (pages < 0)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_EQ(pages, 1);
    const auto text = test::pdfText(pdf);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("类型03")));
    EXPECT_TRUE(text->contains(QStringLiteral("关键少数（累计80%）：类型01、类型02")));
}

// On the screen as on paper: with many types, twenty bars and one for the rest.
TEST(StatisticsCharts, ScreenDrawingMarksEveryBar)
{
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintChart(painter, QSizeF(image.size()), {kFrequencyChartTitle, ChartStyle::Bar, manyTypes(40), {}});
    }
    // 21 bar pairs: count the runs of the hours colour along a line just above the axis.
    int runs = 0;
    bool inside = false;
    int axisY = -1;
    for (int y = image.height() - 1; y > 0 && axisY < 0; --y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y); // the axis: grey, not a bar's colour
            dark += qAbs(c.red() - c.green()) < 10 && qAbs(c.green() - c.blue()) < 10 && c.value() < 200;
        }
        if (dark > image.width() / 2)
            axisY = y;
    }
    ASSERT_GT(axisY, 0);
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, axisY - 3);
        const bool hours = qAbs(c.red() - 70) < 20 && qAbs(c.green() - 130) < 20 && qAbs(c.blue() - 200) < 20;
        if (hours && !inside)
            ++runs;
        inside = hours;
    }
    EXPECT_EQ(runs, 21);
}

TEST(StatisticsCharts, ChartDataOfThePeriodAndTheYear)
{
    const QList<TypeCount> all = manyTypes(5);
    const QList<TypeCount> ranked = all.mid(0, 2);
    EXPECT_EQ(frequencyChartData(ChartStyle::Bar, ranked, all).types.size(), 2);
    EXPECT_EQ(frequencyChartData(ChartStyle::Pareto, ranked, all).types.size(), 5) << "shares of every type";
    EXPECT_EQ(frequencyChartData(ChartStyle::Pie, ranked, all).title, kFrequencyChartTitle);

    const db::RecordSet months({"月份", "累计故障时间", "累计故障次数"}, {{1, 2.5, 3}, {2, 0, 0}});
    const ChartData year = annualChartData(QStringLiteral("2024"), QStringLiteral("夜班"), months);
    EXPECT_EQ(year.title, QStringLiteral("2024年月度夜班故障频率图表"));
    ASSERT_EQ(year.months.size(), 2);
    EXPECT_EQ(year.months[0].hours, 2.5);
    EXPECT_EQ(year.months[0].count, 3);
    const ChartData none = annualChartData(QStringLiteral("2015"), QStringLiteral("夜班"), db::RecordSet());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.title.isEmpty());
}
