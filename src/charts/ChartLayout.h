#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorin::charts {

// The rules every chart's layout follows, as plain functions of sizes and texts, so that the screen,
// the printed page and the tests agree. Sizes are the charts' 96-dpi pixel units (a printed chart
// is laid out at its size on paper).

// No text of a chart is smaller than 8 pt.
inline constexpr double kMinimumTextPixels = 8.0 * 96.0 / 72.0;
// The size of axis, category and note texts (8.25 pt).
inline constexpr double kLabelPixels = 11;

// How wide a text is at a pixel size; the real fonts by default, a simple rule in tests.
using TextWidth = std::function<double(const QString &text, double pixelSize)>;
TextWidth fontTextWidth();
// The height one line of text takes at a pixel size.
double lineHeight(double pixelSize);

// 265000 → "265,000"; 37.5 → "37.5": totals in their shortest form with thousands grouped.
QString groupedNumber(double value);
// "等N项": what stands for names that are not shown.
QString moreItemsText(qsizetype n);
// "其余180项合计 265,000 小时": the folded rest as a note beside the chart, never a bar or a slice.
QString foldedRestNote(qsizetype items, const QStringList &amounts);
// An amount with its unit for that note: "265,000 小时".
QString amountText(double value, const QString &unit);
// A share 0–1 as "12.3%".
QString percentText(double share);

// The category labels under a plot and how many categories the plot can show with them.
struct CategoryLabelPlan {
    qsizetype shown = 0;        // the first `shown` categories are drawn and labelled
    bool upright = false;       // turned a quarter, bottom to top
    double pixelSize = kLabelPixels;
    double height = 0;          // space the labels take under the plot
    double textLength = 0;      // longest text an upright label may take (longer ones are cut)
};
// At most `limit` categories; level when every label fits its slot, else upright as long as one line
// fits a slot, else fewer categories: the labels never shrink below their size.
CategoryLabelPlan planCategoryLabels(const QStringList &labels, qsizetype limit, double plotWidth, double maxHeight,
                                     const TextWidth &width);

// A lead text and names wrapped into at most `maxLines` lines of `lineWidth`; the names that do not
// fit are replaced by "等N项" after the last one shown. Lines break only between names.
QStringList fitNamesInLines(const QString &lead, const QStringList &names, const QString &separator, double lineWidth,
                            int maxLines, double pixelSize, const TextWidth &width);

// Colours that neighbours and non-neighbours alike tell apart, for up to kDistinctColourCount items.
inline constexpr int kDistinctColourCount = 12;
QColor distinctColour(int index);
// Black or white, whichever reads on the colour (by its luminance).
QColor readableTextOn(const QColor &background);

// The indexes of the `n` largest points, largest first (by y, then x, then the earlier index).
QList<int> largestPoints(const QList<QPointF> &values, int n);

// Places a label beside each point (in the order given: the first gets the best place): to the
// right, left, above or below, further out when that is taken, so that labels neither overlap one
// another nor cover the points nor leave the bounds; where no place is free, the least covered.
QList<QRectF> placePointLabels(const QList<QPointF> &points, const QList<QSizeF> &labelSizes, const QRectF &bounds,
                               const QList<QPointF> &obstacles = {});

} // namespace quorin::charts
