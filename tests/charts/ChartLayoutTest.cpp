/*
 * Tests the pure layout helpers used to draw charts: number and note formatting, fitting category
 * labels and name lists into given widths, colour choice, ranking points, placing point labels and
 * the minimum font size. Text width is measured by squareCharacters, which makes each character as
 * wide as the pixel size, so every layout here is exact arithmetic independent of installed fonts.
 * The names helper makes labels of a chosen length, so widths are easy to reckon: at the label
 * size each character counts as a fixed number of pixels.
 */
#include "charts/ChartLayout.h"
#include "charts/ChartPrimitives.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::charts;

namespace {

// Every character as wide as the text is high: layouts that do not depend on the fonts installed.
const TextWidth squareCharacters = [](const QString &text, double pixelSize) { return double(text.size()) * pixelSize; };

// Each name is length-1 copies of one character followed by the last digit of its index, so names
// repeat after ten but their widths stay equal.
QStringList names(int n, int length = 4)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("类").repeated(length - 1) + QString::number(i % 10);
    return list;
}

} // namespace

TEST(ChartLayout, TheFoldedRestIsANoteWithGroupedAmounts)
{
    const struct {
        const char *name;
        qsizetype items;
        QStringList amounts;
        const char *expected;
    } cases[] = {
        {"hours", 180, {amountText(265000, QStringLiteral("小时"))}, "其余180项合计 265,000 小时"},
        {"hours and count", 5, {amountText(1234567.5, QStringLiteral("小时")), amountText(3832, QStringLiteral("次"))},
         "其余5项合计 1,234,567.5 小时，3,832 次"},
        {"small", 1, {amountText(999, QStringLiteral("次"))}, "其余1项合计 999 次"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Items and already formatted amounts are joined into one note, amounts separated by a
        // full-width comma.
        EXPECT_EQ(foldedRestNote(c.items, c.amounts), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(groupedNumber(1000), QStringLiteral("1,000"));
    EXPECT_EQ(groupedNumber(100), QStringLiteral("100"));
    EXPECT_EQ(groupedNumber(-12345.25), QStringLiteral("-12,345.25"));
    // Fractions become percentages with one decimal: 0.1234 gives 12.3%.
    EXPECT_EQ(percentText(0.1234), QStringLiteral("12.3%"));
}

// Labels keep their size: a narrow plot turns them upright, then shows fewer categories.
TEST(ChartLayout, CategoryLabelsNeverShrinkBelowTheirSize)
{
    const double line = lineHeight(kLabelPixels);
    const struct {
        const char *name;
        int labels;
        int length;
        qsizetype limit;
        double plotWidth;
        double maxHeight;
        qsizetype shown;
        bool upright;
    } cases[] = {
        {"few short labels lie level", 5, 2, 20, 800, 200, 5, false},
        {"twenty long labels stand upright", 200, 6, 20, 800, 200, 20, true},
        {"the limit holds on a wide plot", 200, 2, 20, 4000, 200, 20, false},
        {"a narrow plot shows fewer", 200, 6, 20, 160, 200, qsizetype(std::floor(160 / line)), true},
        {"a very narrow plot shows one", 30, 6, 20, 5, 200, 1, true},
        {"nothing to label", 0, 4, 20, 800, 200, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CategoryLabelPlan plan = planCategoryLabels(names(c.labels, c.length), c.limit, c.plotWidth, c.maxHeight,
                                                          squareCharacters);
        EXPECT_EQ(plan.shown, c.shown);
        if (c.shown == 0)
            continue;
        EXPECT_EQ(plan.upright, c.upright);
        EXPECT_GE(plan.pixelSize, kMinimumTextPixels);
        // Each shown label gets an equal slot of the plot width, e.g. 800 over 5 labels is 160
        // pixels.
        const double slot = c.plotWidth / double(plan.shown);
        if (plan.upright) {
            EXPECT_TRUE(slot >= line || plan.shown == 1) << "one upright line per slot";
            // Upright labels stay within the height allowed, or one line plus 6 pixels when that
            // is the larger.
            EXPECT_LE(plan.height, std::max(c.maxHeight, line + 6));
        } else {
            // Level labels need their characters plus 4 pixels of slot: two characters at 11
            // pixels need 26 of a 160-pixel slot.
            EXPECT_LE(c.length * kLabelPixels + 4, slot) << "level labels fit their slots";
        }
    }
}

TEST(ChartLayout, NamesThatDoNotFitBecomeAnAndSoMany)
{
    const QString lead = QStringLiteral("关键少数：");
    const struct {
        const char *name;
        int names;
        double width;
        int maxLines;
        int lines;
        const char *ending;
    } cases[] = {
        // Each name with its separator is 5 characters (55 px); the lead 5 characters.
        {"all on one line", 3, 1000, 3, 1, "类类类2"},
        {"wrapped over two lines", 12, 400, 3, 2, "类类类1"},
        {"cut after three lines", 60, 400, 3, 3, "等"},
        {"one line, cut", 60, 400, 1, 1, "项"},
        {"no room for any name", 5, 60, 1, 1, "等5项"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList all = names(c.names);
        const QStringList lines =
            fitNamesInLines(lead, all, QStringLiteral("、"), c.width, c.maxLines, kLabelPixels, squareCharacters);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_TRUE(lines.first().startsWith(lead));
        // The checks below rebuild the counts from the joined text, not from the line list.
        const QString text = lines.join(QString());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.ending))) << text.toStdString();
        for (const QString &line : lines)
            EXPECT_TRUE(squareCharacters(line, kLabelPixels) <= c.width || !line.contains(QStringLiteral("、")))
                << "a line of several names fits its width: " << line.toStdString();
        // The names shown and the number left out add up to all of them.
        const qsizetype shown = text.mid(lead.size()).split(QStringLiteral("、")).size();
        const qsizetype at = text.indexOf(QStringLiteral("等"));
        if (at >= 0) {
            // The number sits between 等 and the final character: in "等5项" that is 5.
            const int more = text.mid(at + 1, text.size() - at - 2).toInt();
            // When 等 follows the lead directly no name was shown, so the split count does not
            // apply.
            const qsizetype named = at == lead.size() ? 0 : shown;
            EXPECT_EQ(named + more, c.names) << text.toStdString();
            EXPECT_TRUE(text.endsWith(moreItemsText(more)));
        } else {
            EXPECT_EQ(shown, c.names);
        }
    }
}

TEST(ChartLayout, DistinctColoursAreToldApartAndReadOnWhite)
{
    for (int i = 0; i < kDistinctColourCount; ++i) {
        const QColor a = distinctColour(i);
        EXPECT_LT(a.lightnessF(), 0.85) << i << ": not pale on white paper";
        for (int j = i + 1; j < kDistinctColourCount; ++j) {
            const QColor b = distinctColour(j);
            // Straight-line distance in RGB space; every pair must be at least 60 apart.
            const double distance = std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
            EXPECT_GE(distance, 60) << i << " and " << j;
        }
    }
}

TEST(ChartLayout, PercentagesReadOnEverySlice)
{
    const struct {
        QColor background;
        QColor text;
    } cases[] = {{QColor(0xF3, 0xC3, 0x00), Qt::black}, {QColor(0xA1, 0xCA, 0xF1), Qt::black},
                 {QColor(0x00, 0x67, 0xA5), Qt::white}, {QColor(0x2B, 0x3D, 0x26), Qt::white},
                 {Qt::white, Qt::black}, {Qt::black, Qt::white}};
    for (const auto &c : cases)
        EXPECT_EQ(readableTextOn(c.background), c.text) << c.background.name().toStdString();
    // Every slice colour with its text colour: a clear difference in lightness.
    for (int i = 0; i < kDistinctColourCount; ++i) {
        const QColor slice = distinctColour(i);
        // Lightness is the measure here, so each slice and its text colour must differ by more
        // than 0.35.
        EXPECT_GT(std::abs(slice.lightnessF() - readableTextOn(slice).lightnessF()), 0.35) << i;
    }
}

TEST(ChartLayout, TheLargestPointsComeFirst)
{
    const QList<QPointF> values{{1, 5}, {9, 2}, {3, 5}, {0, 7}, {4, 1}};
    // Ranked by the y value first, then x: index 3 has y 7, indices 2 and 0 both have y 5 and x 3
    // beats x 1.
    EXPECT_EQ(largestPoints(values, 3), (QList<int>{3, 2, 0})) << "by count, then by hours";
    EXPECT_EQ(largestPoints(values, 10).size(), 5);
    EXPECT_TRUE(largestPoints({}, 10).isEmpty());
}

TEST(ChartLayout, PointLabelsNeitherOverlapNorLeaveTheBounds)
{
    const QRectF bounds(0, 0, 600, 400);
    const struct {
        const char *name;
        QList<QPointF> points;
    } cases[] = {
        {"spread", {{50, 50}, {300, 200}, {500, 350}}},
        {"at the right edge", {{598, 200}, {598, 100}}},
        {"a tight cluster", {{300, 200}, {304, 202}, {298, 196}, {306, 207}, {301, 211}, {295, 204}, {309, 198}, {303, 190},
                             {297, 214}, {312, 205}}},
        {"on one line", {{100, 100}, {112, 100}, {124, 100}, {136, 100}, {148, 100}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QSizeF> sizes(c.points.size(), QSizeF(60, 16));
        const QList<QRectF> labels = placePointLabels(c.points, sizes, bounds);
        ASSERT_EQ(labels.size(), c.points.size());
        for (int i = 0; i < labels.size(); ++i) {
            // Each label lies inside the bounds, covers no point and overlaps no other label.
            EXPECT_TRUE(bounds.contains(labels[i])) << i;
            for (const QPointF &p : c.points)
                EXPECT_FALSE(labels[i].adjusted(1, 1, -1, -1).contains(p)) << i << " covers a point";
            for (int j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " and " << j;
            // A name stays near its point.
            const QPointF p = c.points[i];
            // Clamping the point to the rectangle gives the label's nearest point to it.
            const QPointF nearest(std::clamp(p.x(), labels[i].left(), labels[i].right()),
                                  std::clamp(p.y(), labels[i].top(), labels[i].bottom()));
            EXPECT_LT(QLineF(p, nearest).length(), 60) << i;
        }
    }
    // Where nothing else is near, the name sits right beside its point.
    const QList<QRectF> lone = placePointLabels({{100, 100}}, {QSizeF(60, 16)}, bounds);
    // A lone label starts 8 pixels right of its point and is centred vertically: 100 - 16 / 2 =
    // 92.
    EXPECT_EQ(lone.first(), QRectF(108, 92, 60, 16));
}

TEST(ChartLayout, TheChartFontIsNeverBelowEightPoints)
{
    for (double asked : {1.0, 5.0, 7.0, 10.0, 11.0, 18.0}) {
        SCOPED_TRACE(asked);
        EXPECT_GE(chartFont(asked).pixelSize(), kMinimumTextPixels);
        // The small tolerance keeps a whole size like 10.0 from rounding up through floating
        // error.
        EXPECT_GE(chartFont(asked).pixelSize(), std::ceil(asked - 1e-9));
    }
}
