/*
 * Exercises the statistics charts on screen and on paper. It covers how types beyond those shown
 * are summed into a note, the vital-few caption, the text each chart style puts into a one-page
 * PDF, scatter labels and tooltips, printing to a QPrinter, bar drawing in an image, and the
 * ChartData builders. Test data come from manyTypes, whose counts fall by one from n and whose
 * hours are half the count, so each expected sum can be worked out by hand. Pixel tests paint onto
 * a white QImage and find marks by colour. PDF tests read text and page count through poppler
 * tools and skip when those are missing.
 */
#include "statistics/StatisticsCharts.h"

#include "PdfText.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::statistics;

namespace {

// Type i (from 0) is named with a three-digit zero-padded number, count n - i and hours half that.
// For example, manyTypes(3) gives counts 3, 2, 1 and hours 1.5, 1, 0.5.
QList<TypeCount> manyTypes(int n)
{
    // "类型001号": no name is a part of another, so a text search finds exactly one.
    QList<TypeCount> types;
    for (int i = 0; i < n; ++i)
        types << TypeCount{QStringLiteral("类型%1号").arg(i + 1, 3, 10, QLatin1Char('0')), double(n - i) / 2, qint64(n - i)};
    return types;
}

ChartData chartOf(ChartStyle style, const QList<TypeCount> &types)
{
    // The subtitle adds the period and shift 夜班 that the PDF tests search for.
    ChartData chart{kFrequencyChartTitle, style, types, {}};
    chart.subtitle = chartPeriodCaption(QDate(2024, 1, 1), QDate(2024, 3, 31), QStringLiteral("夜班"));
    return chart;
}

// The centres of the points a scatter chart draws on a screen of this size: blobs of their colour.
QList<QPointF> pointCentres(const QSizeF &area, const ChartData &chart)
{
    // Paints the chart at the given size, then collects connected pixels of the points' colour
    // into blobs.
    const QSize size = area.toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintChart(painter, area, chart);
    }
    const auto isPoint = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts when each channel is within 12 of (70, 130, 200), so antialiased edges
        // stay out of the blob.
        return qAbs(c.red() - 70) < 12 && qAbs(c.green() - 130) < 12 && qAbs(c.blue() - 200) < 12;
    };
    QList<QPointF> centres;
    // seen marks pixels already given to a blob, so each blob is visited once.
    QList<bool> seen(size.width() * size.height(), false);
    for (int x = 0; x < size.width(); ++x) {
        for (int y = 0; y < size.height(); ++y) {
            if (seen[y * size.width() + x] || !isPoint(x, y))
                continue;
            // Iterative fill over four neighbours with an explicit stack, summing coordinates for
            // the centroid.
            QList<QPoint> stack{{x, y}};
            seen[y * size.width() + x] = true;
            double sx = 0, sy = 0;
            int n = 0;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                sx += p.x();
                sy += p.y();
                ++n;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() >= 0 && q.y() >= 0 && q.x() < size.width() && q.y() < size.height()
                        && !seen[q.y() * size.width() + q.x()] && isPoint(q.x(), q.y())) {
                        seen[q.y() * size.width() + q.x()] = true;
                        stack << q;
                    }
                }
            }
            // The +0.5 turns the mean pixel index into the coordinate of that pixel's centre.
            if (n >= 10) // a point, not a stray pixel of a line
                centres << QPointF(sx / n + 0.5, sy / n + 0.5);
        }
    }
    return centres;
}

} // namespace

TEST(StatisticsCharts, TheRestIsSummedIntoANote)
{
    const struct {
        const char *name;
        int types;
        qsizetype shown;
        qsizetype rest;
        const char *note;
    } cases[] = {
        {"fewer than shown", 5, 20, 0, ""},
        {"exactly shown", 20, 20, 0, ""},
        {"one more", 21, 20, 1, "其余1项合计 0.5 小时，1 次"},
        {"many more", 200, 20, 180, "其余180项合计 8,145 小时，16,290 次"},
    };
    // With 21 types, the one left over has count 1 and hours 0.5. With 200 types, the 180 left
    // have counts 180 down to 1, summing to 180*181/2 = 16290 with hours 8145, and the note shows
    // them with thousands separators.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TypeCount> types = manyTypes(c.types);
        const FoldedTypes folded = foldTypes(types, c.shown);
        EXPECT_EQ(folded.shown.size(), std::min<qsizetype>(c.types, c.shown));
        EXPECT_EQ(folded.restTypes, c.rest);
        EXPECT_EQ(restNote(folded, true, true), QString::fromUtf8(c.note));
        // foldedTotal starts from restCount, so the shown counts plus the rest must equal the sum
        // over all types.
        qint64 total = 0, foldedTotal = folded.restCount;
        for (const TypeCount &t : types)
            total += t.count;
        for (const TypeCount &t : folded.shown)
            foldedTotal += t.count;
        EXPECT_EQ(foldedTotal, total) << "the rest is summed, not dropped";
        // The largest type, first in the input, stays first after folding.
        EXPECT_EQ(folded.shown.front().type, types.front().type);
    }
}

TEST(StatisticsCharts, VitalFewNamedUnderTheParetoChart)
{
    // With 70, 20 and 10, A reaches 70 % and B crosses to 90 %, so both are named and C is not.
    EXPECT_EQ(vitalFewCaption({{"A", 0, 70}, {"B", 0, 20}, {"C", 0, 10}}), QStringLiteral("关键少数（累计80%）：A、B"));
    EXPECT_EQ(vitalFewCaption({}), QString());
}

// The rules of every chart on paper, read back from the PDF's text: one page, the period and
// shift, axis titles naming the quantity, the rest as a note, percentages, names.
TEST(StatisticsCharts, PrintsOnePageOfTextAndLines)
{
    QTemporaryDir dir;
    const QList<TypeCount> types = manyTypes(30);
    const QList<TypeCount> twoHundred = manyTypes(200);
    // Entries read month, hours, count, as {1, 2.5, 3} does in the annualChartData test; only
    // months 1, 3 and 12 carry figures.
    ChartData months{QStringLiteral("2024年月度所有故障频率图表"), ChartStyle::MonthlyLines, {},
                     {{1, 2, 3}, {2, 0, 0}, {3, 5, 1}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0},
                      {9, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 7, 2}}};
    months.subtitle = chartPeriodCaption(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("所有"));
    // Worked figures for the cases below. For bars, 30 types show 20, and the remaining 10 have
    // counts 10..1, summing to 55 with hours 27.5. The pie shows 12 types with counts 30..19,
    // summing to 294, so the largest is 30/294 ≈ 10.2 % and the 18 left sum to 171. Three types of
    // 3, 2 and 1 out of 6 give 50.0 % and 33.3 %, and since none is left over, neither the rest
    // note nor the ratio line appears.
    const struct {
        const char *name;
        ChartData chart;
        QStringList texts;
        QStringList absent;
    } cases[] = {
        {"bars", chartOf(ChartStyle::Bar, types),
         {"故障发生频率图", "2024-01-01 至 2024-03-31", "班次：夜班", "累计故障时间（小时）", "累计故障次数（次）", "类型001号",
          "类型020号", "其余10项合计 27.5 小时，55 次"},
         {"类型021号"}},
        {"bars of 200 types", chartOf(ChartStyle::Bar, twoHundred), {"其余180项合计 8,145 小时，16,290 次"}, {"类型021号"}},
        {"pie", chartOf(ChartStyle::Pie, types),
         {"班次：夜班", "故障次数占比", "类型001号", "10.2%（30次）", "类型012号", "其余18项合计 171 次", "百分比为图中12项之间的比例"},
         {"类型013号"}},
        {"pie of few types", chartOf(ChartStyle::Pie, manyTypes(3)), {"50.0%（3次）", "33.3%"}, {"其余", "比例"}},
        {"scatter", chartOf(ChartStyle::Scatter, types),
         {"班次：夜班", "累计故障时间（小时）", "累计故障次数（次）", "类型001号", "类型010号", "标出故障次数最多的10种"},
         {"类型011号"}},
        {"pareto", chartOf(ChartStyle::Pareto, types),
         {"80%", "100%", "累计百分比", "故障次数（次）", "关键少数", "类型017号", "其余10项合计 55 次"},
         {"等"}},
        // Too many vital types for three lines: the last ones are counted, not cut.
        {"pareto of 200 types", chartOf(ChartStyle::Pareto, twoHundred), {"关键少数（累计80%）：类型001号", "项"}, {}},
        {"months", months, {"2024年月度所有故障频率图表", "2024-01-01 至 2024-12-31", "月份", "12", "累计故障次数（次）",
                            "累计故障时间（小时）"}, {}},
        {"no figures", {kFrequencyChartTitle, ChartStyle::Bar, {}, {}}, {"故障发生频率图"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is named after its case, so the 200-type pareto can be reopened after the
        // loop.
        const QString pdf = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(writeChartPdf(c.chart, pdf, &error)) << error.toStdString();
        const int pages = test::pdfPageCount(pdf);
        // GTEST_SKIP returns from the test body, so a missing pdfinfo ends the whole test at the
        // first case.
        if (pages < 0)
            GTEST_SKIP() << "poppler-utils are not installed";
        EXPECT_EQ(pages, 1);
        const auto text = test::pdfText(pdf);
        ASSERT_TRUE(text);
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text->contains(expected)) << expected.toStdString() << "\n" << text->toStdString();
        for (const QString &unexpected : c.absent)
            EXPECT_FALSE(text->contains(unexpected)) << unexpected.toStdString() << "\n" << text->toStdString();
    }
    // The vital few of 200 types end in "等N项" whose N completes the names shown.
    const auto text = test::pdfText(dir.filePath(QStringLiteral("pareto of 200 types.pdf")));
    ASSERT_TRUE(text);
    // Captures N in "等N项", the count of vital types left unnamed.
    const QRegularExpressionMatch more = QRegularExpression(QStringLiteral("等(\\d+)项")).match(*text);
    ASSERT_TRUE(more.hasMatch()) << text->toStdString();
    const qsizetype vital = vitalFewTypes(paretoFigures(twoHundred)).size();
    int named = 0;
    for (const QString &name : vitalFewTypes(paretoFigures(twoHundred)))
        named += text->contains(name);
    // The names found plus N must account for every vital type. More than three named shows the
    // list is shortened, not replaced by the count alone.
    EXPECT_EQ(named + more.captured(1).toInt(), vital);
    EXPECT_GT(named, 3);
}

// The ten largest points are named, and on the screen a pointer on any point tells its figures.
TEST(StatisticsCharts, ScatterNamesTheLargestAndTellsEveryPoint)
{
    QList<TypeCount> types = manyTypes(30);
    // The swap puts count 30 at index 29 and count 1 at index 0.
    std::swap(types[0], types[29]); // the largest need not come first
    const ChartData chart = chartOf(ChartStyle::Scatter, types);
    // Indices into chart.types. The first belongs to the largest type, count 30, now at index 29,
    // and all ten have counts 30 down to 21.
    const QList<int> labelled = labelledScatterPoints(chart);
    ASSERT_EQ(labelled.size(), 10);
    EXPECT_EQ(chart.types[labelled.first()].type, QStringLiteral("类型001号"));
    for (int i : labelled)
        EXPECT_GE(chart.types[i].count, 21);

    // Every point of the screen drawing (a blob of the points' colour), pointed at.
    const QSizeF size(900, 560);
    QSet<QString> told;
    for (const QPointF &centre : pointCentres(size, chart)) {
        const QString tip = chartToolTip(size, chart, centre);
        EXPECT_FALSE(tip.isEmpty()) << "a point at " << centre.x() << "," << centre.y();
        // The first line of a tip names the type, so 30 distinct first lines means each point
        // answers with a different type.
        told.insert(tip.section(QLatin1Char('\n'), 0, 0));
    }
    EXPECT_EQ(told.size(), 30) << "every point answers with its own type";
    // Away from the points: nothing.
    for (const QPointF empty : {QPointF(5, 5), QPointF(450, 100), QPointF(880, 540)})
        EXPECT_TRUE(chartToolTip(size, chart, empty).isEmpty()) << empty.x() << "," << empty.y();
    // A bar chart gives no tooltip, even at the middle of the area.
    EXPECT_TRUE(chartToolTip(size, chartOf(ChartStyle::Bar, types), QPointF(450, 280)).isEmpty());
    // The tip tells the figures.
    const ChartData one = chartOf(ChartStyle::Scatter, {{QStringLiteral("过热"), 12.5, 3}});
    const QList<QPointF> centres = pointCentres(size, one);
    ASSERT_EQ(centres.size(), 1);
    const QString tip = chartToolTip(size, one, centres.first());
    EXPECT_EQ(tip, QStringLiteral("过热\n累计故障时间 12.5 小时\n累计故障次数 3 次"));
}

TEST(StatisticsCharts, PrintsOnAPrinterAtItsResolution)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printer.pdf"));
    // A high-resolution landscape A4 printer, so the chart has to be drawn at the printer's
    // resolution and not the screen's.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // Three types of 3, 2 and 1 out of 6: A reaches 50 % and B crosses the cut at 83.3 %, so two
    // types are named.
    ASSERT_TRUE(printChart(chartOf(ChartStyle::Pareto, manyTypes(3)), printer));
    const int pages = test::pdfPageCount(pdf);
    if (pages < 0)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_EQ(pages, 1);
    const auto text = test::pdfText(pdf);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("类型003号")));
    EXPECT_TRUE(text->contains(QStringLiteral("关键少数（累计80%）：类型001号、类型002号")));
    EXPECT_TRUE(text->contains(QStringLiteral("班次：夜班")));
}

// On the screen as on paper: with many types, twenty bars and one for the rest.
TEST(StatisticsCharts, ScreenDrawingMarksEveryBar)
{
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintChart(painter, QSizeF(image.size()), chartOf(ChartStyle::Bar, manyTypes(40)));
    }
    // 20 bar pairs and no bar for the rest: count the runs of the hours colour just above the axis.
    int runs = 0;
    bool inside = false;
    int axisY = -1;
    // Scans upward from the bottom row for the first row more than half gray: channels equal
    // within 10 and value under 200.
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
    const auto isHours = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return qAbs(c.red() - 70) < 20 && qAbs(c.green() - 130) < 20 && qAbs(c.blue() - 200) < 20;
    };
    int firstBar = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Three pixels above the axis each bar shows the hours colour, and each entry into that
        // colour starts a new run.
        const bool hours = isHours(x, axisY - 3);
        if (hours && !inside) {
            ++runs;
            if (firstBar < 0)
                firstBar = x + 2;
        }
        inside = hours;
    }
    // Twenty runs: one for each of the 20 shown types, and none for the 20 folded into the rest.
    EXPECT_EQ(runs, 20);
    // The largest bar stands tall: the rest is not on its scale.
    int height = 0;
    // Climbs from three pixels above the axis while the pixels keep the hours colour, measuring
    // the first bar.
    for (int y = axisY - 3; y > 0 && isHours(firstBar, y); --y)
        ++height;
    // More than 200 px in a 500-px image.
    EXPECT_GT(height, image.height() * 2 / 5);
}

TEST(StatisticsCharts, ChartDataOfThePeriodAndTheYear)
{
    const QList<TypeCount> all = manyTypes(5);
    const QList<TypeCount> ranked = all.mid(0, 2);
    // Bar charts take the ranked list; Pareto takes every type, so its shares cover the whole.
    EXPECT_EQ(frequencyChartData(ChartStyle::Bar, ranked, all).types.size(), 2);
    EXPECT_EQ(frequencyChartData(ChartStyle::Pareto, ranked, all).types.size(), 5) << "shares of every type";
    EXPECT_EQ(frequencyChartData(ChartStyle::Pie, ranked, all).title, kFrequencyChartTitle);

    // Columns month, hours, count; the second month holds zeros.
    const db::RecordSet months({"月份", "累计故障时间", "累计故障次数"}, {{1, 2.5, 3}, {2, 0, 0}});
    const ChartData year = annualChartData(QStringLiteral("2024"), QStringLiteral("夜班"), months);
    EXPECT_EQ(year.title, QStringLiteral("2024年月度夜班故障频率图表"));
    // The subtitle joins the period and the shift with an ideographic space.
    EXPECT_EQ(year.subtitle, QStringLiteral("2024-01-01 至 2024-12-31　班次：夜班"));
    // An explicit subtitle argument is used as given.
    EXPECT_EQ(frequencyChartData(ChartStyle::Bar, ranked, all, QStringLiteral("期间")).subtitle, QStringLiteral("期间"));
    ASSERT_EQ(year.months.size(), 2);
    EXPECT_EQ(year.months[0].hours, 2.5);
    EXPECT_EQ(year.months[0].count, 3);
    // An empty record set gives an empty chart with no title.
    const ChartData none = annualChartData(QStringLiteral("2015"), QStringLiteral("夜班"), db::RecordSet());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.title.isEmpty());
}
