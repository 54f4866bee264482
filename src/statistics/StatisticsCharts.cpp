/*
 * Paints the statistics charts of fault types and months (paired bars, pie, scatter, Pareto,
 * monthly lines) on any QPainter, and sends them to a printer, a PDF or a PNG. paintChart draws
 * the title and the optional period line, takes the body below them from chartBody and hands it to
 * the painter for the chart's style. chartToolTip rebuilds the scatter layout from the same
 * chartBody, so the pointer finds the point that was drawn there. Types beyond what the labels can
 * hold are folded by foldTypes into a note line. Printing, PDF and PNG all go through paintOnPage,
 * which scales to a 96-per-inch layout before calling paintChart.
 */
#include "statistics/StatisticsCharts.h"

#include "charts/ChartLayout.h"
#include "charts/ChartPrimitives.h"
#include "db/WholeFile.h"
#include "db/TextHelpers.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"
#include "statistics/StatisticsQueries.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace quorin::statistics {

using charts::Axis;
using charts::chartFont;
using charts::drawLegendRow;
using charts::drawTitle;
using charts::drawValueAxis;
using charts::kCountColour;
using charts::kGridColour;
using charts::kHoursColour;
using charts::kLineColour;
using charts::numberText;
using charts::valueAxis;

using charts::CategoryLabelPlan;
using charts::fontTextWidth;
using charts::kLabelPixels;
using charts::lineHeight;

namespace {

// The band of the title, and of the period line under it.
constexpr double kTitleBand = 30;
// Counted only when there is a subtitle; paintChart draws the subtitle at y = kTitleBand, so this
// band and chartBody's header must stay equal.
constexpr double kSubtitleBand = 20;
// Room for a value axis with its labels and turned title.
constexpr double kAxisRoom = 90;
// The strip at the bottom of the body kept for the legend row, or for the scatter chart's note
// line.
constexpr double kLegendBand = 26;

// The area under the title and period line, inset 10 at the sides and 6 at the bottom. For 800 by
// 600 with a subtitle the header is 30 + 20 = 50, giving (10, 50, 780, 544). paintChart and
// chartToolTip both use it, which keeps painted and pointed-at scatter points at the same place.
QRectF chartBody(const QSizeF &size, const ChartData &chart)
{
    const double header = kTitleBand + (chart.subtitle.isEmpty() ? 0 : kSubtitleBand);
    return QRectF(10, header, size.width() - 20, size.height() - header - 6);
}

double noteLineHeight()
{
    // A label line plus a 2-pixel gap; drawNotes steps by this, and callers size their note bands
    // in multiples of it.
    return lineHeight(kLabelPixels) + 2;
}

// Note lines (the folded rest, what a percentage is of) left-aligned from the top of the rectangle.
void drawNotes(QPainter &painter, const QRectF &rect, const QStringList &lines)
{
    painter.setPen(Qt::black);
    painter.setFont(chartFont(kLabelPixels));
    const QFontMetricsF metrics(painter.font());
    // Each line is elided at the rectangle's width, so a long note ends in an ellipsis and never
    // wraps onto the next line.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(rect.left(), rect.top() + i * noteLineHeight(), rect.width(), noteLineHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(lines[i], Qt::ElideRight, rect.width()));
}

// One equal slot per shown label across the plot's width. Labels past plan.shown are not drawn,
// because those types are folded into the note. A plan with nothing shown returns before the
// division by zero.
void drawCategoryLabels(QPainter &painter, const QRectF &plot, const QStringList &labels, const CategoryLabelPlan &plan)
{
    if (plan.shown == 0)
        return;
    const double slot = plot.width() / double(plan.shown);
    const QFont font = chartFont(plan.pixelSize);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double line = lineHeight(plan.pixelSize);
    for (qsizetype i = 0; i < plan.shown && i < labels.size(); ++i) {
        // Level labels are centred in their slot under the axis; upright ones are elided to
        // plan.textLength first.
        if (!plan.upright) {
            painter.drawText(QRectF(plot.left() + i * slot, plot.bottom() + 4, slot, line), Qt::AlignCenter, labels[i]);
            continue;
        }
        const QString text = metrics.elidedText(labels[i], Qt::ElideRight, plan.textLength);
        painter.save();
        // The origin moves to the slot's centre just below the axis and turns a quarter turn
        // counterclockwise, so local negative x points down the page. The rectangle spans from
        // -textLength to 0 and is right-aligned, so the text hangs below the axis, reads upward,
        // and ends next to the axis.
        painter.translate(plot.left() + (i + 0.5) * slot, plot.bottom() + 4);
        painter.rotate(-90);
        painter.drawText(QRectF(-plan.textLength, -line / 2, plan.textLength, line), Qt::AlignRight | Qt::AlignVCenter, text);
        painter.restore();
    }
}

QStringList typeNames(const QList<TypeCount> &types)
{
    QStringList names;
    for (const TypeCount &t : types)
        names << t.type;
    return names;
}

// Shared by the bar, scatter and monthly charts; the count title's width is also the pie legend's
// least width.
const QString kHoursAxisTitle = QStringLiteral("累计故障时间（小时）");
const QString kCountAxisTitle = QStringLiteral("累计故障次数（次）");

// Hours on the left scale, counts on the right: each bar is read on its own quantity's axis.
void paintBars(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const QStringList labels = typeNames(chart.types);
    // The height starts at 0: the bottom is set only once the label plan, which needs the plot's
    // width, says how tall the labels are.
    QRectF plot(area.left() + kAxisRoom, area.top() + 14, area.width() - 2 * kAxisRoom, 0);
    const CategoryLabelPlan plan =
        charts::planCategoryLabels(labels, kChartTypeLimit, plot.width(), area.height() * 0.3, fontTextWidth());
    // Only as many bars as the labels can name; the rest go into one note line with their hours
    // and counts.
    const FoldedTypes folded = foldTypes(chart.types, plan.shown);
    const QString note = restNote(folded, true, true);
    const double noteSpace = note.isEmpty() ? 0 : noteLineHeight() + 2;
    // From the bottom up: legend band, note line (if any), labels, then a gap of 6.
    plot.setBottom(area.bottom() - kLegendBand - noteSpace - plan.height - 6);
    // The scale tops come from the bars drawn, so folded types never stretch the axes.
    double hoursTop = 0, countTop = 0;
    for (const TypeCount &t : folded.shown) {
        hoursTop = std::max(hoursTop, t.hours);
        countTop = std::max(countTop, double(t.count));
    }
    const Axis hoursAxis = valueAxis(hoursTop);
    const Axis countAxis = valueAxis(countTop);
    drawValueAxis(painter, plot, hoursAxis, false, kHoursAxisTitle, true);
    drawValueAxis(painter, plot, countAxis, true, kCountAxisTitle, false);
    // The max with 1 keeps the slot finite when no type is shown.
    const double slot = plot.width() / std::max<qsizetype>(1, folded.shown.size());
    // Per slot: a 14% margin, two bars of 36% each, and 14% to the right. 0.14 + 0.72 + 0.14 = 1,
    // so neighbouring pairs never touch.
    const double barWidth = slot * 0.36;
    for (int i = 0; i < folded.shown.size(); ++i) {
        const double x = plot.left() + i * slot + slot * 0.14;
        const double hoursHeight = plot.height() * folded.shown[i].hours / hoursAxis.top;
        const double countHeight = plot.height() * double(folded.shown[i].count) / countAxis.top;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHoursColour);
        painter.drawRect(QRectF(x, plot.bottom() - hoursHeight, barWidth, hoursHeight));
        painter.setBrush(kCountColour);
        painter.drawRect(QRectF(x + barWidth, plot.bottom() - countHeight, barWidth, countHeight));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    drawCategoryLabels(painter, plot, labels, plan);
    if (!note.isEmpty())
        drawNotes(painter, QRectF(plot.left(), area.bottom() - kLegendBand - noteSpace, plot.width(), noteSpace), {note});
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - kLegendBand, area.width(), kLegendBand),
                  {{QStringLiteral("累计时间（小时，左轴）"), kHoursColour}, {QStringLiteral("累计次数（次，右轴）"), kCountColour}});
}


// The shares of occurrences among the types drawn, each slice in its own colour and with its
// percentage; the rest is a note.
void paintPie(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const double entryHeight = lineHeight(kLabelPixels) + 3;
    const double top = area.top() + 14;
    // The legend names every slice: a short chart draws fewer slices, never smaller text.
    const qsizetype legendLines = std::max<qsizetype>(1, qsizetype((area.bottom() - top) / entryHeight) - 4);
    // At most the number of types, the slice limit and the legend's rows, whichever is smallest.
    const qsizetype slices = std::min<qsizetype>({chart.types.size(), kPieSliceLimit, legendLines});
    const FoldedTypes folded = foldTypes(chart.types, slices);
    // The total is over the drawn slices only, so the percentages share out 100% among them; the
    // first note says so when types were folded.
    qint64 total = 0;
    for (const TypeCount &t : folded.shown)
        total += t.count;
    QStringList notes;
    if (folded.restTypes > 0) {
        notes << QStringLiteral("百分比为图中%1项之间的比例").arg(folded.shown.size());
        notes << restNote(folded, false, true);
    }
    QStringList entries;
    for (const TypeCount &t : folded.shown)
        entries << QStringLiteral("%1  %2（%3次）")
                       .arg(t.type, charts::percentText(total > 0 ? double(t.count) / double(total) : 0),
                            charts::groupedNumber(double(t.count)));
    const QFont font = chartFont(kLabelPixels);
    const QFontMetricsF metrics(font);
    double widest = metrics.horizontalAdvance(kCountAxisTitle);
    for (const QString &e : entries)
        widest = std::max(widest, metrics.horizontalAdvance(e));
    for (const QString &n : notes)
        widest = std::max(widest, metrics.horizontalAdvance(n));
    // The legend takes no more than half the width, with 24 to spare for its swatch and gap.
    const double legendWidth = std::min(area.width() * 0.5, widest + 24);
    const double legendHeight = entryHeight * double(entries.size() + 1 + notes.size());
    const double available = area.bottom() - top;
    // The pie fits left of the legend with 40 spare and in the height less 10, and is never under
    // 10 across.
    const double diameter = std::max(10.0, std::min(area.width() - legendWidth - 40, available - 10));
    // Centred in the room left of the legend, and vertically in the space under the top margin.
    const QRectF pie(area.left() + (area.width() - legendWidth - diameter) / 2, top + (available - diameter) / 2,
                     diameter, diameter);
    if (total > 0) {
        // QPainter angles count counterclockwise from 3 o'clock in sixteenths of a degree.
        // Starting at 90 with negative spans lays the slices clockwise from 12 o'clock.
        double angle = 90;
        painter.setFont(font);
        for (int i = 0; i < folded.shown.size(); ++i) {
            const double span = -360.0 * double(folded.shown[i].count) / double(total);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(charts::distinctColour(i));
            painter.drawPie(pie, int(std::lround(angle * 16)), int(std::lround(span * 16)));
            // The percentage inside a slice wide enough to hold it.
            const QString percent = charts::percentText(double(folded.shown[i].count) / double(total));
            // The slice's middle angle in radians; the sine is subtracted below because screen y
            // grows downward.
            const double middle = (angle + span / 2) * M_PI / 180;
            const double radius = diameter * 0.34;
            const double arc = std::abs(span) * M_PI / 180 * radius;
            // The percentage is drawn at 0.34 of the diameter from the centre, only when the arc
            // there is at least 90% of the text's width and the pie is at least 120 across.
            if (arc >= metrics.horizontalAdvance(percent) * 0.9 && diameter >= 120) {
                const QPointF c(pie.center().x() + radius * std::cos(middle), pie.center().y() - radius * std::sin(middle));
                painter.setPen(charts::readableTextOn(charts::distinctColour(i)));
                painter.drawText(QRectF(c.x() - 40, c.y() - 10, 80, 20), Qt::AlignCenter, percent);
            }
            angle += span;
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setFont(font);
    const double legendLeft = area.right() - legendWidth;
    // Centred beside the pie, or flush with the top when the legend is taller than the space.
    const double legendTop = top + std::max(0.0, (available - legendHeight) / 2);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(legendLeft, legendTop, legendWidth, entryHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("故障次数占比"));
    for (int i = 0; i < entries.size(); ++i) {
        const double y = legendTop + (i + 1) * entryHeight;
        painter.setPen(Qt::NoPen);
        painter.setBrush(charts::distinctColour(i));
        painter.drawRect(QRectF(legendLeft, y + (entryHeight - 10) / 2, 10, 10));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(legendLeft + 16, y, legendWidth - 16, entryHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(entries[i], Qt::ElideRight, legendWidth - 16));
    }
    // The notes follow under the last entry, 4 below it.
    drawNotes(painter, QRectF(legendLeft, legendTop + (entries.size() + 1) * entryHeight + 4, legendWidth, notes.size() * noteLineHeight()),
              notes);
}

// Where the scatter chart puts its plot, points and names: painted and pointed at alike.
struct ScatterLayout {
    // Built by scatterLayout for painting and for the tooltip alike, so both find a point at the
    // same spot.
    QRectF plot;
    Axis x;
    Axis y;
    QList<QPointF> points;   // one per type, in chart.types' order
    // Indices into chart.types and points; labels and labelTexts run parallel to this list.
    QList<int> labelled;     // the largest points
    QList<QRectF> labels;    // their names' places
    QStringList labelTexts;
};

// Also sets the tooltip's reach (radius + 3) and the distance at which a name gets a connecting
// line (radius + 4).
constexpr double kPointRadius = 5;

// Hours run along x and counts up y, each axis scaled to the largest value among all types;
// nothing is folded here. Below the plot the layout leaves room for two label lines (tick values
// and axis title), 8, and the legend band.
ScatterLayout scatterLayout(const QRectF &area, const ChartData &chart)
{
    ScatterLayout layout;
    double right = 0, top = 0;
    for (const TypeCount &t : chart.types) {
        right = std::max(right, t.hours);
        top = std::max(top, double(t.count));
    }
    layout.x = valueAxis(right);
    layout.y = valueAxis(top);
    const double below = lineHeight(kLabelPixels) * 2 + 8 + kLegendBand;
    layout.plot = QRectF(area.left() + kAxisRoom, area.top() + 14, area.width() - kAxisRoom - 30,
                         area.height() - 14 - below);
    for (const TypeCount &t : chart.types)
        layout.points << QPointF(layout.plot.left() + layout.plot.width() * t.hours / layout.x.top,
                                 layout.plot.bottom() - layout.plot.height() * double(t.count) / layout.y.top);
    layout.labelled = labelledScatterPoints(chart);
    const QFontMetricsF metrics(chartFont(kLabelPixels));
    QList<QPointF> at;
    QList<QSizeF> sizes;
    for (int i : layout.labelled) {
        // Names are elided to 160 pixels, and their boxes get 4 pixels of padding.
        const QString text = metrics.elidedText(chart.types[i].type, Qt::ElideRight, 160);
        layout.labelTexts << text;
        at << layout.points[i];
        sizes << QSizeF(metrics.horizontalAdvance(text) + 4, lineHeight(kLabelPixels));
    }
    // Names may be placed in a box reaching 20 into the axis room, 10 above the plot and 28 past
    // its right edge. Every point is passed as well as the labelled ones.
    layout.labels = charts::placePointLabels(at, sizes, layout.plot.adjusted(-kAxisRoom + 70, -10, 28, 0), layout.points);
    return layout;
}

void paintScatter(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const ScatterLayout layout = scatterLayout(area, chart);
    const QRectF &plot = layout.plot;
    drawValueAxis(painter, plot, layout.y, false, kCountAxisTitle, true);
    painter.setFont(chartFont(kLabelPixels));
    const double line = lineHeight(kLabelPixels);
    // The half step of slack lets the last tick at the axis top be drawn even when adding up steps
    // lands a little above it.
    for (double v = 0; v <= layout.x.top + layout.x.step / 2; v += layout.x.step) {
        const double px = plot.left() + plot.width() * v / layout.x.top;
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(px - 40, plot.bottom() + 4, 80, line), Qt::AlignCenter, numberText(v));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setFont(chartFont(12));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 4 + line, plot.width(), line + 2), Qt::AlignCenter, kHoursAxisTitle);
    painter.setBrush(kHoursColour);
    painter.setPen(QPen(Qt::white, 1));
    for (const QPointF &p : layout.points)
        painter.drawEllipse(p, kPointRadius, kPointRadius);
    painter.setFont(chartFont(kLabelPixels));
    for (int k = 0; k < layout.labelled.size(); ++k) {
        const QPointF p = layout.points[layout.labelled[k]];
        const QRectF &r = layout.labels[k];
        // A name set further out is tied to its point.
        const QPointF nearest(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
        if (QLineF(p, nearest).length() > kPointRadius + 4) {
            painter.setPen(QPen(Qt::gray, 1));
            painter.drawLine(p, nearest);
        }
        painter.setPen(QPen(kLineColour, 1.5));
        painter.setBrush(Qt::NoBrush);
        // A ring one pixel wider marks each named point.
        painter.drawEllipse(p, kPointRadius + 1, kPointRadius + 1);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, layout.labelTexts[k]);
    }
    painter.setBrush(Qt::NoBrush);
    drawNotes(painter, QRectF(area.left() + 20, area.bottom() - kLegendBand + 4, area.width() - 40, kLegendBand),
              {QStringLiteral("每点为一种故障类型（共%1种），标出故障次数最多的%2种")
                   .arg(chart.types.size())
                   .arg(layout.labelled.size())});
}

void paintPareto(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    // paretoFigures drops types with no occurrences and ranks the rest. Bars, labels and the
    // folding below all follow that order, and the total counts every ranked type, including any
    // folded later.
    const QList<ParetoRow> rows = paretoFigures(chart.types);
    QList<TypeCount> ranked;
    qint64 total = 0;
    for (const ParetoRow &row : rows) {
        ranked << TypeCount{row.type, row.hours, row.count};
        total += row.count;
    }
    const QStringList labels = typeNames(ranked);
    // Every vital type is named while the names fit three lines; the others as "等N项".
    const double noteWidth = area.width() - 40;
    // The vital names are fitted into at most three lines of the note width, each line a single
    // note line.
    const QStringList vitalLines = charts::fitNamesInLines(
        QStringLiteral("关键少数（累计%1%）：").arg(kParetoCutPercent), vitalFewTypes(rows), QStringLiteral("、"),
        noteWidth, 3, kLabelPixels, fontTextWidth());
    QRectF plot(area.left() + kAxisRoom, area.top() + 14, area.width() - 2 * kAxisRoom, 0);
    const CategoryLabelPlan plan =
        charts::planCategoryLabels(labels, kChartTypeLimit, plot.width(), area.height() * 0.28, fontTextWidth());
    const FoldedTypes folded = foldTypes(ranked, plan.shown);
    // The note band holds the vital lines and, when types were folded, the rest note after them.
    QStringList notes = vitalLines;
    if (folded.restTypes > 0)
        notes << restNote(folded, false, true);
    const double noteSpace = notes.size() * noteLineHeight() + 4;
    plot.setBottom(area.bottom() - kLegendBand - noteSpace - plan.height - 6);
    qint64 top = 0;
    for (const TypeCount &t : folded.shown)
        top = std::max(top, t.count);
    const Axis axis = valueAxis(double(top));
    // The right axis is fixed at 0 to 100 in steps of 20, so 80% always sits at the same height.
    const Axis percent{100, 20};
    drawValueAxis(painter, plot, axis, false, kCountAxisTitle, true);
    drawValueAxis(painter, plot, percent, true, QStringLiteral("累计百分比（占全部次数）"), false, QStringLiteral("%"));
    const double slot = plot.width() / std::max<qsizetype>(1, folded.shown.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHoursColour);
    for (int i = 0; i < folded.shown.size(); ++i) {
        const double height = plot.height() * double(folded.shown[i].count) / axis.top;
        painter.drawRect(QRectF(plot.left() + i * slot + slot * 0.15, plot.bottom() - height, slot * 0.7, height));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // The 80% line across the plot.
    const double cutY = plot.bottom() - plot.height() * kParetoCutPercent / 100;
    painter.setPen(QPen(kLineColour, 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), cutY), QPointF(plot.right(), cutY));
    painter.setFont(chartFont(kLabelPixels));
    // At the right end, where a Pareto chart's bars are lowest.
    painter.drawText(QRectF(plot.right() - 64, cutY - lineHeight(kLabelPixels) - 2, 60, lineHeight(kLabelPixels)),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("80%"));
    // The cumulative share of all occurrences through the bars' centres.
    if (total > 0 && !folded.shown.isEmpty()) {
        QPainterPath path;
        qint64 running = 0;
        QList<QPointF> points;
        for (int i = 0; i < folded.shown.size(); ++i) {
            running += folded.shown[i].count;
            // The running sum is divided by the total of all types, so with folded types the line
            // stops below 100%.
            points << QPointF(plot.left() + (i + 0.5) * slot, plot.bottom() - plot.height() * double(running) / double(total));
        }
        path.moveTo(points.first());
        for (const QPointF &p : points)
            path.lineTo(p);
        painter.setPen(QPen(kLineColour, 2));
        painter.drawPath(path);
        painter.setBrush(kLineColour);
        for (const QPointF &p : points)
            painter.drawEllipse(p, 3, 3);
        painter.setBrush(Qt::NoBrush);
    }
    drawCategoryLabels(painter, plot, labels, plan);
    drawNotes(painter, QRectF(area.left() + 20, area.bottom() - kLegendBand - noteSpace + 2, noteWidth, noteSpace), notes);
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - kLegendBand, area.width(), kLegendBand),
                  {{QStringLiteral("故障次数（左轴）"), kHoursColour}, {QStringLiteral("累计百分比（右轴）"), kLineColour, true}});
}

void paintMonths(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    double hoursTop = 0, countTop = 0;
    for (const MonthFigures &m : chart.months) {
        hoursTop = std::max(hoursTop, m.hours);
        countTop = std::max(countTop, m.count);
    }
    // Hours and counts get their own scales, left and right, as in the bar chart.
    const Axis hoursAxis = valueAxis(hoursTop);
    const Axis countAxis = valueAxis(countTop);
    const double line = lineHeight(kLabelPixels);
    // Below the plot: two label lines (month numbers and the axis title), the legend band, and 14
    // spare.
    const QRectF plot(area.left() + kAxisRoom, area.top() + 14, area.width() - 2 * kAxisRoom,
                      area.height() - 14 - kLegendBand - 2 * line - 14);
    drawValueAxis(painter, plot, hoursAxis, false, kHoursAxisTitle, true);
    drawValueAxis(painter, plot, countAxis, true, kCountAxisTitle, false);
    const int n = int(chart.months.size());
    const double slot = plot.width() / std::max(1, n);
    QStringList labels;
    for (const MonthFigures &m : chart.months)
        labels << QString::number(m.month);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // At most 12 month labels, in a band one line plus 6 tall.
    drawCategoryLabels(painter, plot, labels, charts::planCategoryLabels(labels, 12, plot.width(), line + 6, fontTextWidth()));
    painter.setFont(chartFont(12));
    painter.drawText(QRectF(plot.left(), plot.bottom() + line + 8, plot.width(), line + 2), Qt::AlignCenter,
                     QStringLiteral("月份"));
    // The value accessor picks which figure a line plots; points sit at slot centres, one per
    // month row.
    const auto drawLine = [&](auto value, const Axis &axis, const QColor &colour) {
        QPainterPath path;
        QList<QPointF> points;
        for (int i = 0; i < n; ++i)
            points << QPointF(plot.left() + (i + 0.5) * slot, plot.bottom() - plot.height() * value(chart.months[i]) / axis.top);
        for (int i = 0; i < n; ++i) {
            if (i == 0)
                path.moveTo(points[i]);
            else
                path.lineTo(points[i]);
        }
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setBrush(colour);
        for (const QPointF &p : points)
            painter.drawEllipse(p, 3, 3);
        painter.setBrush(Qt::NoBrush);
    };
    drawLine([](const MonthFigures &m) { return m.hours; }, hoursAxis, kHoursColour);
    drawLine([](const MonthFigures &m) { return m.count; }, countAxis, kCountColour);
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - kLegendBand, area.width(), kLegendBand),
                  {{QStringLiteral("累计故障时间（左轴）"), kHoursColour, true},
                   {QStringLiteral("累计故障次数（右轴）"), kCountColour, true}});
}

// A printed chart is laid out at its size on paper (96 units to the inch), so its texts keep
// their sizes in points on every paper; no taller than three quarters of its width.
void paintOnPage(QPainter &painter, const QRectF &page, double dotsPerInch, const ChartData &chart)
{
    // Layout units are 1/96 inch. With the PDF's 1200 dpi the scale is 12.5; the A4 landscape
    // paint area of 267 by 180 mm becomes about 1009 by 680 units, and 680 is below 0.75 × 1009 ≈
    // 757, so the full height is kept.
    const double scale = dotsPerInch / 96.0;
    const double width = page.width() / scale;
    const double height = std::min(page.height() / scale, width * 0.75);
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    paintChart(painter, QSizeF(width, height), chart);
    painter.restore();
}

} // namespace

// shown is clamped to 0 and the list's length. From 10 types with 6 shown, the first 6 are kept in
// order and the last 4 are summed into restTypes = 4, restHours and restCount.
FoldedTypes foldTypes(const QList<TypeCount> &types, qsizetype shown)
{
    FoldedTypes folded;
    shown = std::clamp<qsizetype>(shown, 0, types.size());
    folded.shown = types.mid(0, shown);
    folded.restTypes = types.size() - shown;
    for (qsizetype i = shown; i < types.size(); ++i) {
        folded.restHours += types[i].hours;
        folded.restCount += types[i].count;
    }
    return folded;
}

QString restNote(const FoldedTypes &folded, bool hours, bool count)
{
    // Empty when nothing was folded; callers use the empty string to leave out the note and its
    // space.
    if (folded.restTypes == 0)
        return {};
    QStringList amounts;
    if (hours)
        amounts << charts::amountText(folded.restHours, QStringLiteral("小时"));
    if (count)
        amounts << charts::amountText(double(folded.restCount), QStringLiteral("次"));
    return charts::foldedRestNote(folded.restTypes, amounts);
}

ChartData frequencyChartData(ChartStyle style, const QList<TypeCount> &rankedTypes, const QList<TypeCount> &allTypes,
                             const QString &subtitle)
{
    // The Pareto style takes allTypes, since paretoFigures does its own ranking and needs every
    // type for the cumulative total. The other styles take rankedTypes.
    ChartData chart{kFrequencyChartTitle, style, style == ChartStyle::Pareto ? allTypes : rankedTypes, {}};
    chart.subtitle = subtitle;
    return chart;
}

QString chartPeriodCaption(const QDate &start, const QDate &end, const QString &shift)
{
    // The period and shift captions are joined by a full-width space.
    return reports::periodCaption(start, end) + QStringLiteral("　") + reports::shiftCaption(shift);
}

ChartData annualChartData(const QString &yearText, const QString &shift, const db::RecordSet &months)
{
    // With no month rows the chart keeps an empty title and no months, and isEmpty reports it.
    ChartData chart{QString(), ChartStyle::MonthlyLines, {}, {}};
    if (months.isEmpty())
        return chart;
    chart.title = annualChartTitle(yearText, shift);
    bool whole = false;
    // The period line is added only when the year text parses as a whole number; otherwise the
    // chart has a title but no subtitle.
    const int year = yearText.trimmed().toInt(&whole);
    if (whole)
        chart.subtitle = chartPeriodCaption(QDate(year, 1, 1), QDate(year, 12, 31), shift);
    for (qint64 r = 0; r < months.recordCount(); ++r)
        chart.months << MonthFigures{months.value(r, 0).toInt(), months.value(r, 1).toDouble(), months.value(r, 2).toDouble()};
    return chart;
}

bool ChartData::isEmpty() const
{
    // The monthly chart looks only at months; every other style looks only at types.
    return style == ChartStyle::MonthlyLines ? months.isEmpty() : types.isEmpty();
}

// Gives an empty string when no type has any occurrence, otherwise all vital names on one line,
// unlike the Pareto chart's note, which fits them into three.
QString vitalFewCaption(const QList<TypeCount> &types)
{
    const QStringList names = vitalFewTypes(paretoFigures(types));
    if (names.isEmpty())
        return {};
    return QStringLiteral("关键少数（累计%1%）：").arg(kParetoCutPercent) + names.join(QStringLiteral("、"));
}

// Picks the largest of the (hours, count) points and returns their indices into chart.types.
QList<int> labelledScatterPoints(const ChartData &chart)
{
    QList<QPointF> values;
    for (const TypeCount &t : chart.types)
        values << QPointF(t.hours, double(t.count));
    return charts::largestPoints(values, kScatterLabelCount);
}

// Only scatter charts with points have tips, and size must be the size the chart was painted at.
// The nearest point within kPointRadius + 3 wins; with `<=`, a later point at equal distance
// replaces an earlier one.
QString chartToolTip(const QSizeF &size, const ChartData &chart, const QPointF &position)
{
    if (chart.style != ChartStyle::Scatter || chart.isEmpty())
        return {};
    const ScatterLayout layout = scatterLayout(chartBody(size, chart), chart);
    int nearest = -1;
    double distance = kPointRadius + 3;
    for (int i = 0; i < layout.points.size(); ++i) {
        const double d = QLineF(layout.points[i], position).length();
        if (d <= distance) {
            distance = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        return {};
    const TypeCount &t = chart.types[nearest];
    return QStringLiteral("%1\n累计故障时间 %2 小时\n累计故障次数 %3 次")
        .arg(t.type, charts::groupedNumber(t.hours), charts::groupedNumber(double(t.count)));
}

void paintChart(QPainter &painter, const QSizeF &size, const ChartData &chart)
{
    // Saved and restored around everything, so the caller's painter comes back with its render
    // hints, pen, brush and font unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), size);
    // The title is drawn even for an empty chart; only the body is skipped.
    drawTitle(painter, area, chart.title);
    if (!chart.subtitle.isEmpty()) {
        painter.setFont(chartFont(12));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), kTitleBand, area.width(), kSubtitleBand), Qt::AlignCenter, chart.subtitle);
    }
    if (!chart.isEmpty()) {
        const QRectF body = chartBody(size, chart);
        switch (chart.style) {
        case ChartStyle::Pie:
            paintPie(painter, body, chart);
            break;
        case ChartStyle::Bar:
            paintBars(painter, body, chart);
            break;
        case ChartStyle::Scatter:
            paintScatter(painter, body, chart);
            break;
        case ChartStyle::Pareto:
            paintPareto(painter, body, chart);
            break;
        case ChartStyle::MonthlyLines:
            paintMonths(painter, body, chart);
            break;
        }
    }
    painter.restore();
}

bool printChart(const ChartData &chart, QPrinter &printer, QString *error)
{
    // A document name already set by the caller is kept.
    if (printer.docName().isEmpty())
        printer.setDocName(chart.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法开始打印");
        return false;
    }
    // The painter's origin is the printable area's corner (the printer is not in full-page mode).
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The chart is laid out on the printable area's size at the printer's resolution, starting at
    // the painter's origin.
    paintOnPage(painter, QRectF(QPointF(0, 0), page.size()), printer.resolution(), chart);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印未完成");
        return false;
    }
    return true;
}

bool writeChartPdf(const ChartData &chart, const QString &path, QString *error)
{
    // The file is written only on commit; every failure before that cancels it or returns before
    // commit.
    db::WholeFile file(path);
    if (!file.open()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.failureReason());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(chart.title);
        writer.setCreator(QStringLiteral("Quorin"));
        // 1200 dots per inch; paintOnPage turns this into a scale of 12.5 over the 96-unit layout.
        writer.setResolution(1200);
        writer.setPageLayout(chartPageLayout());
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("无法写入文件 %1").arg(path);
            file.cancel();
            return false;
        }
        paintOnPage(painter, QRectF(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()),
                    writer.resolution(), chart);
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.failureReason());
        return false;
    }
    return true;
}

QPageLayout chartPageLayout()
{
    // A4 landscape with 15 mm margins; the PDF's page and the PNG's pixel size both come from
    // here.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QSize chartImageSize()
{
    // The page's printable area in pixels at the image resolution, so a PNG has the same layout as
    // a printed page.
    return chartPageLayout().paintRectPixels(kChartImageDotsPerInch).size();
}

bool writeChartImage(const ChartData &chart, const QString &path, QString *error)
{
    QImage image(chartImageSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Dots per metre are dots per inch divided by 0.0254, so viewers show the image at its paper
    // size.
    image.setDotsPerMeterX(qRound(kChartImageDotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(kChartImageDotsPerInch / 0.0254));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintOnPage(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), kChartImageDotsPerInch, chart);
    }
    db::WholeFile file(path);
    // Checked in order: open, then encode PNG, then commit; the first failure skips the rest and
    // the file is cancelled.
    if (file.open() && image.save(&file, "PNG") && file.commit())
        return true;
    file.cancel();
    if (error)
        *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.failureReason());
    return false;
}

bool writeChartFile(const ChartData &chart, const QString &path, QString *error)
{
    // The format is chosen by extension alone, in any letter case; any other ending is refused
    // with a message.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return writeChartPdf(chart, path, error);
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return writeChartImage(chart, path, error);
    if (error)
        *error = QStringLiteral("图表文件须以 .pdf 或 .png 结尾：%1").arg(path);
    return false;
}

} // namespace quorin::statistics
