/*
 * Draws the shared chart pieces with QPainter: the Song font at a clamped pixel size, a centred
 * title, a legend row, and a value axis with labels and an optional grid. valueAxis picks a step
 * with niceStep and a top strictly above the maximum. drawValueAxis then draws ticks from 0 to
 * that top. Tick labels use the same groupedNumber formatting as the layout code.
 */
#include "charts/ChartPrimitives.h"

#include "charts/ChartLayout.h"

#include "db/TextHelpers.h"
#include "reports/ReportPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorin::charts {

QFont chartFont(double pixelSize, bool bold)
{
    QFont font = reports::toQFont(reports::songTi9(), 1);
    // Never below 8 pt, whatever a caller asks for.
    font.setPixelSize(int(std::ceil(std::max(pixelSize, kMinimumTextPixels) - 1e-9)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QString numberText(double value)
{
    return groupedNumber(value);
}

double niceStep(double top, int ticks)
{
    if (top <= 0)
        return 1;
    const double raw = top / ticks;
    // The step is the first of 1, 2, 2.5, 5 or 10 times the power of ten at or below top/ticks
    // that reaches that value. For example, top 37 with 5 ticks gives raw 7.4, magnitude 1 and
    // step 10.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= factor * magnitude)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

Axis valueAxis(double maximum)
{
    Axis axis;
    axis.step = niceStep(maximum, 5);
    // The top is the maximum rounded up to a whole step, and at least one step. If it lands
    // exactly on the maximum, one more step is added. For example, maximum 40 gives step 10 (raw
    // 8), top 40, then 50. Maximum 0 gives an axis from 0 to 1.
    axis.top = std::max(axis.step, std::ceil(maximum / axis.step - 1e-9) * axis.step);
    if (maximum >= axis.top)
        axis.top += axis.step;
    return axis;
}

void drawTitle(QPainter &painter, const QRectF &area, const QString &title)
{
    painter.setFont(chartFont(18, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), 30), Qt::AlignCenter, title);
}

void drawLegendRow(QPainter &painter, const QRectF &row, const QList<LegendEntry> &entries)
{
    const QFont font = chartFont(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const LegendEntry &e : entries)
        width += 18 + metrics.horizontalAdvance(e.text) + 20;
    double x = row.center().x() - width / 2;
    for (const LegendEntry &e : entries) {
        const QRectF mark(x, row.center().y() - 6, 12, 12);
        if (e.line) {
            painter.setPen(QPen(e.colour, 2));
            painter.drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(e.colour);
            painter.drawRect(mark);
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        const double textWidth = metrics.horizontalAdvance(e.text);
        painter.drawText(QRectF(x + 18, row.top(), textWidth + 4, row.height()), Qt::AlignVCenter | Qt::AlignLeft, e.text);
        x += 18 + textWidth + 20;
    }
}

void drawValueAxis(QPainter &painter, const QRectF &plot, const Axis &axis, bool right, const QString &title,
                   bool grid, const QString &suffix)
{
    const QFont font = chartFont(11);
    painter.setFont(font);
    // Half a step of slack absorbs floating-point drift, so the top tick is still drawn.
    for (double v = 0; v <= axis.top + axis.step / 2; v += axis.step) {
        // A value maps linearly from the plot's bottom at 0 to its top at axis.top.
        const double y = plot.bottom() - plot.height() * v / axis.top;
        if (grid) {
            painter.setPen(QPen(kGridColour, 1));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        painter.setPen(Qt::black);
        const QString label = numberText(v) + suffix;
        if (right)
            painter.drawText(QRectF(plot.right() + 6, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, label);
        else
            painter.drawText(QRectF(plot.left() - 66, y - 8, 60, 16), Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.setPen(QPen(Qt::black, 1));
    const double x = right ? plot.right() : plot.left();
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    if (!title.isEmpty()) {
        painter.save();
        painter.setFont(chartFont(12));
        // The title sits 74 px outside the axis line. It is turned to read upward on the left and
        // downward on the right, in a rectangle centred on the new origin.
        painter.translate(right ? plot.right() + 74 : plot.left() - 74, plot.center().y());
        painter.rotate(right ? 90 : -90);
        painter.drawText(QRectF(-plot.height() / 2, -16, plot.height(), 16), Qt::AlignCenter, title);
        painter.restore();
    }
}

} // namespace quorin::charts
