/*
 * Computes chart layout as plain functions of sizes and texts: number and note texts,
 * category-label plans, name wrapping, colours and point-label placement. Text widths come through
 * a TextWidth callback, so tests can pass a simple rule in place of fontTextWidth's real metrics.
 * fitNamesInLines binary-searches how many names fit, using private helpers that build, count and
 * wrap tokens. placePointLabels scores candidate rectangles by the overlap each would cause with
 * labels already placed, with markers and with the bounds.
 */
#include "charts/ChartLayout.h"

#include "charts/ChartPrimitives.h"
#include "db/TextHelpers.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::charts {

TextWidth fontTextWidth()
{
    // Each call builds metrics for chartFont at that size, and chartFont never goes below 8 pt.
    return [](const QString &text, double pixelSize) { return QFontMetricsF(chartFont(pixelSize)).horizontalAdvance(text); };
}

double lineHeight(double pixelSize)
{
    // The CJK faces' line spacing, rounded up.
    return std::ceil(pixelSize * 1.45);
}

QString groupedNumber(double value)
{
    QString text = formatTotal(value);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype begin = negative ? 1 : 0;
    qsizetype end = text.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = text.size();
    // Commas go in every three digits, starting three left of the decimal point or end and
    // stopping before the sign. For example, "-1234567.5" has end 8, so commas go in at 5 and then
    // 2, giving "-1,234,567.5". Inserting right to left keeps the lower indexes valid.
    for (qsizetype i = end - 3; i > begin; i -= 3)
        text.insert(i, QLatin1Char(','));
    return text;
}

QString moreItemsText(qsizetype n)
{
    return QStringLiteral("等%1项").arg(n);
}

QString foldedRestNote(qsizetype items, const QStringList &amounts)
{
    return QStringLiteral("其余%1项合计 ").arg(items) + amounts.join(QStringLiteral("，"));
}

QString amountText(double value, const QString &unit)
{
    return groupedNumber(value) + QLatin1Char(' ') + unit;
}

QString percentText(double share)
{
    // A share of 0.1234 gives "12.3%". Values outside 0–1 are not clamped.
    return QString::number(share * 100, 'f', 1) + QLatin1Char('%');
}

CategoryLabelPlan planCategoryLabels(const QStringList &labels, qsizetype limit, double plotWidth, double maxHeight,
                                     const TextWidth &width)
{
    CategoryLabelPlan plan;
    // A negative limit counts as zero, and n is the smaller of the label count and the limit.
    qsizetype n = std::min<qsizetype>(labels.size(), std::max<qsizetype>(0, limit));
    if (n == 0 || plotWidth <= 0)
        return plan;
    const double size = kLabelPixels;
    const double line = lineHeight(size);
    const auto widest = [&](qsizetype count) {
        double w = 0;
        for (qsizetype i = 0; i < count; ++i)
            w = std::max(w, width(labels[i], size));
        return w;
    };
    // Upright labels need one line per slot: beyond that the plot shows fewer categories.
    n = std::min(n, std::max<qsizetype>(1, qsizetype(std::floor(plotWidth / line))));
    // For example, at 11 px the line height is ceil(15.95) = 16, so a plot 100 px wide allows
    // floor(100/16) = 6 categories. At least one category is always shown.
    plan.shown = n;
    plan.pixelSize = size;
    const double w = widest(n);
    // Labels stay level when the widest one plus 4 px fits a slot. Five labels in 300 px give 60
    // px slots, so widths up to 56 stay level.
    if (w + 4 <= plotWidth / double(n)) {
        plan.height = line + 6;
        plan.textLength = w;
        return plan;
    }
    plan.upright = true;
    // The upright height is the widest text plus 10, capped at maxHeight but never under a level
    // line plus 6. textLength is what remains after 6 px of margin.
    plan.height = std::max(line + 6, std::min(maxHeight, w + 10));
    plan.textLength = plan.height - 6;
    return plan;
}

namespace {

// Greedy wrap of tokens into lines; the number of lines they take, or a number beyond any limit
// when one token alone is wider than a line.
int wrappedLineCount(const QStringList &tokens, double lineWidth, double pixelSize, const TextWidth &width)
{
    int lines = 0;
    double used = 0;
    for (const QString &token : tokens) {
        const double w = width(token, pixelSize);
        // Returning INT_MAX makes the caller's "at most maxLines" test fail for this number of
        // names.
        if (w > lineWidth)
            return std::numeric_limits<int>::max();
        // The first token always opens a line, and a later token starts a new line only when it
        // would overflow the current one.
        if (lines == 0 || used + w > lineWidth) {
            ++lines;
            used = w;
        } else {
            used += w;
        }
    }
    return lines;
}

QStringList wrapTokens(const QStringList &tokens, double lineWidth, double pixelSize, const TextWidth &width)
{
    QStringList lines;
    double used = 0;
    for (const QString &token : tokens) {
        const double w = width(token, pixelSize);
        // Uses the same greedy rule as wrappedLineCount but keeps the text. A token wider than the
        // line still gets a line of its own.
        if (lines.isEmpty() || used + w > lineWidth) {
            lines << token;
            used = w;
        } else {
            lines.last() += token;
            used += w;
        }
    }
    return lines;
}

QStringList nameTokens(const QString &lead, const QStringList &names, qsizetype shown, const QString &separator)
{
    QStringList tokens;
    for (qsizetype i = 0; i < shown; ++i)
        tokens << (i == 0 ? lead : QString()) + names[i] + (i + 1 < shown ? separator : QString());
    // The "等N项" note is joined to the last token, so a line never breaks between them. With no
    // name shown, the note follows the lead alone.
    if (shown < names.size()) {
        const QString more = moreItemsText(names.size() - shown);
        if (tokens.isEmpty())
            tokens << lead + more;
        else
            tokens.last() += more;
    }
    return tokens;
}

} // namespace

QStringList fitNamesInLines(const QString &lead, const QStringList &names, const QString &separator, double lineWidth,
                            int maxLines, double pixelSize, const TextWidth &width)
{
    if (names.isEmpty())
        return {};
    // The most names whose lines fit (the line count grows with the names shown).
    qsizetype low = 0, high = names.size();
    while (low < high) {
        // Rounding mid up lets "low = mid" always shrink the range: with low 2 and high 3, it
        // tests 3. A count of 0 is never tested, so when no count passes the result is the lead
        // with every name folded.
        const qsizetype mid = (low + high + 1) / 2;
        if (wrappedLineCount(nameTokens(lead, names, mid, separator), lineWidth, pixelSize, width) <= maxLines)
            low = mid;
        else
            high = mid - 1;
    }
    return wrapTokens(nameTokens(lead, names, low, separator), lineWidth, pixelSize, width);
}

QColor distinctColour(int index)
{
    // Hue, lightness and saturation apart: no two are taken for one another, none is pale on white.
    static const QColor colours[kDistinctColourCount] = {
        QColor(0x00, 0x67, 0xA5), // blue
        QColor(0xF3, 0x84, 0x00), // orange
        QColor(0x00, 0x88, 0x56), // green
        QColor(0xBE, 0x00, 0x32), // red
        QColor(0x87, 0x56, 0x92), // purple
        QColor(0xF3, 0xC3, 0x00), // yellow
        QColor(0xA1, 0xCA, 0xF1), // light blue
        QColor(0x88, 0x2D, 0x17), // brown
        QColor(0xE6, 0x8F, 0xAC), // pink
        QColor(0x3F, 0xBF, 0xBF), // teal
        QColor(0x8D, 0xB6, 0x00), // yellow green
        QColor(0x2B, 0x3D, 0x26), // olive black
    };
    // The double modulo maps any index, negative ones included: -1 gives 11 and 13 gives 1.
    return colours[((index % kDistinctColourCount) + kDistinctColourCount) % kDistinctColourCount];
}

QColor readableTextOn(const QColor &background)
{
    // Uses luma weights on 0–255 channels, and at 140 or above the text is black. The yellow (243,
    // 195, 0) gives about 187, so black; the blue (0, 103, 165) gives about 79, so white.
    const double luminance = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    return luminance >= 140 ? QColor(Qt::black) : QColor(Qt::white);
}

QList<int> largestPoints(const QList<QPointF> &values, int n)
{
    QList<int> order(values.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // stable_sort keeps points equal in y and x in index order, which is the last tie-break.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (values[a].y() != values[b].y())
            return values[a].y() > values[b].y();
        return values[a].x() > values[b].x();
    });
    // A negative n keeps no points, and an n above the count keeps all of them.
    order.resize(std::min<qsizetype>(order.size(), std::max(0, n)));
    return order;
}

QList<QRectF> placePointLabels(const QList<QPointF> &points, const QList<QSizeF> &labelSizes, const QRectF &bounds,
                               const QList<QPointF> &obstacles)
{
    constexpr double kMarker = 6; // half the side of the square a point's marker covers
    QList<QRectF> placed;
    QList<QRectF> markers;
    // Points get 12 px squares and obstacles 6 px ones. Because points come first, markers[i] is
    // point i's own square.
    for (const QPointF &p : points)
        markers << QRectF(p.x() - kMarker, p.y() - kMarker, 2 * kMarker, 2 * kMarker);
    for (const QPointF &p : obstacles)
        markers << QRectF(p.x() - kMarker / 2, p.y() - kMarker / 2, kMarker, kMarker);
    // Overlap with labels already placed counts four times, overlap with markers once, and any
    // area outside the bounds ten times, so leaving the plot costs the most.
    const auto covered = [&](const QRectF &r) {
        double area = 0;
        for (const QRectF &o : placed)
            area += 4 * std::max(0.0, r.intersected(o).width() * r.intersected(o).height());
        for (const QRectF &m : markers)
            area += std::max(0.0, r.intersected(m).width() * r.intersected(m).height());
        const QRectF inside = r.intersected(bounds);
        area += 10 * (r.width() * r.height() - std::max(0.0, inside.width() * inside.height()));
        return area;
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p = points[i];
        // value() gives an empty size when labelSizes is shorter than points.
        const QSizeF s = labelSizes.value(i);
        QRectF best;
        double bestCover = -1;
        // Three rings of distance from the point; the search stops at the nearest ring that has an
        // uncovered place.
        for (double gap : {kMarker + 2, kMarker + 16, kMarker + 34}) {
            // The candidates are right, left, above and below, then the four diagonals at 0.7 of
            // the gap along each axis.
            const QRectF candidates[] = {
                QRectF(p.x() + gap, p.y() - s.height() / 2, s.width(), s.height()),
                QRectF(p.x() - gap - s.width(), p.y() - s.height() / 2, s.width(), s.height()),
                QRectF(p.x() - s.width() / 2, p.y() - gap - s.height(), s.width(), s.height()),
                QRectF(p.x() - s.width() / 2, p.y() + gap, s.width(), s.height()),
                QRectF(p.x() + gap * 0.7, p.y() - gap * 0.7 - s.height(), s.width(), s.height()),
                QRectF(p.x() + gap * 0.7, p.y() + gap * 0.7, s.width(), s.height()),
                QRectF(p.x() - gap * 0.7 - s.width(), p.y() - gap * 0.7 - s.height(), s.width(), s.height()),
                QRectF(p.x() - gap * 0.7 - s.width(), p.y() + gap * 0.7, s.width(), s.height()),
            };
            for (const QRectF &c : candidates) {
                // A label's own point never counts against it when the label sits beside it.
                const double cover = covered(c) - std::max(0.0, c.intersected(markers[i]).width() * c.intersected(markers[i]).height());
                // A candidate must be better by more than 1e-9 to replace the best, so earlier
                // candidates win ties.
                if (bestCover < 0 || cover < bestCover - 1e-9) {
                    best = c;
                    bestCover = cover;
                }
                if (cover <= 1e-9)
                    break;
            }
            if (bestCover <= 1e-9)
                break;
        }
        // Each placed label counts against every later point, which is why the first point gets
        // the best place.
        placed << best;
    }
    return placed;
}

} // namespace quorin::charts
