#include "statistics/StatisticsCharts.h"

#include "charts/ChartPrimitives.h"
#include "db/WholeFile.h"
#include "db/TextHelpers.h"
#include "reports/ReportPainter.h"
#include "statistics/StatisticsQueries.h"

#include <QFontMetricsF>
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

namespace {

// Width, in screen pixels at 96 dpi, that a printed chart is laid out for before it is scaled to
// the page: the fonts keep their proportions to the plot whatever the paper.
constexpr double kPrintedWidth = 1000;

// Category labels under the plot: level while they fit their slots, else upright (smaller as needed).
// Returns the height they took.
double drawCategoryLabels(QPainter &painter, const QRectF &plot, const QStringList &labels, double maxHeight)
{
    if (labels.isEmpty())
        return 0;
    const double slot = plot.width() / labels.size();
    QFont font = chartFont(11);
    QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    painter.setPen(Qt::black);
    if (widest + 4 <= slot) {
        painter.setFont(font);
        for (int i = 0; i < labels.size(); ++i)
            painter.drawText(QRectF(plot.left() + i * slot, plot.bottom() + 4, slot, 18), Qt::AlignCenter, labels[i]);
        return 22;
    }
    // Upright: the line height must fit the slot, the longest label the space below the plot.
    double size = std::min({11.0, slot * 0.8, 11.0 * (maxHeight - 6) / std::max(1.0, widest)});
    size = std::max(size, 5.0);
    font = chartFont(size);
    painter.setFont(font);
    metrics = QFontMetricsF(font);
    double used = 0;
    for (int i = 0; i < labels.size(); ++i) {
        const QString text = metrics.elidedText(labels[i], Qt::ElideRight, maxHeight - 6);
        used = std::max(used, metrics.horizontalAdvance(text));
        painter.save();
        painter.translate(plot.left() + (i + 0.5) * slot, plot.bottom() + 4);
        painter.rotate(-90);
        painter.drawText(QRectF(-maxHeight + 6, -metrics.height() / 2, maxHeight - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
        painter.restore();
    }
    return used + 8;
}

double maxLabelWidth(const QStringList &labels, const QFont &font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
}

// Space under the plot that category labels need (level or upright), bounded.
double categoryLabelSpace(const QStringList &labels, double plotWidth, double limit)
{
    if (labels.isEmpty())
        return 0;
    const double widest = maxLabelWidth(labels, chartFont(11));
    if (widest + 4 <= plotWidth / labels.size())
        return 22;
    return std::min(limit, widest + 10);
}

QStringList typeNames(const QList<TypeCount> &types)
{
    QStringList names;
    for (const TypeCount &t : types)
        names << t.type;
    return names;
}

void paintBars(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const QList<TypeCount> types = foldTypes(chart.types);
    const QStringList labels = typeNames(types);
    double top = 0;
    for (const TypeCount &t : types)
        top = std::max({top, t.hours, double(t.count)});
    const Axis axis = valueAxis(top);
    const double legend = 26;
    QRectF plot(area.left() + 90, area.top() + 44, area.width() - 120, 0);
    const double labelSpace = categoryLabelSpace(labels, plot.width(), area.height() * 0.3);
    plot.setBottom(area.bottom() - legend - labelSpace - 6);
    drawValueAxis(painter, plot, axis, false, QStringLiteral("故障次数"), true);
    const double slot = plot.width() / std::max<qsizetype>(1, types.size());
    const double barWidth = slot * 0.36;
    for (int i = 0; i < types.size(); ++i) {
        const double x = plot.left() + i * slot + slot * 0.14;
        const double hoursHeight = plot.height() * types[i].hours / axis.top;
        const double countHeight = plot.height() * double(types[i].count) / axis.top;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHoursColour);
        painter.drawRect(QRectF(x, plot.bottom() - hoursHeight, barWidth, hoursHeight));
        painter.setBrush(kCountColour);
        painter.drawRect(QRectF(x + barWidth, plot.bottom() - countHeight, barWidth, countHeight));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    drawCategoryLabels(painter, plot, labels, labelSpace);
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - legend, area.width(), legend),
                  {{QStringLiteral("累计时间"), kHoursColour}, {QStringLiteral("累计次数"), kCountColour}});
}

QColor sliceColour(int index, int count)
{
    // Neighbouring slices in clearly different hues; the last stays apart from the first.
    return QColor::fromHsv(int(index * 320 / std::max(count, 1)) % 360, 150, 225);
}

void paintPie(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const QList<TypeCount> types = foldTypes(chart.types);
    qint64 total = 0;
    for (const TypeCount &t : types)
        total += t.count;
    // The legend at the right, one line per entry, in a font that lets every entry fit.
    QStringList entries;
    for (const TypeCount &t : types)
        entries << QStringLiteral("%1 (%2)").arg(t.type).arg(t.count);
    const double body = area.height() - 50;
    const double lineHeight = std::min(20.0, body / std::max<qsizetype>(1, entries.size()));
    const QFont font = chartFont(std::min(12.0, lineHeight * 0.75));
    const double legendWidth = std::min(area.width() * 0.45, maxLabelWidth(entries, font) + 30);
    const double diameter = std::max(10.0, std::min(area.width() - legendWidth - 40, body - 10));
    const QRectF pie(area.left() + (area.width() - legendWidth - diameter) / 2, area.top() + 44, diameter, diameter);
    if (total > 0) {
        double angle = 90 * 16;
        for (int i = 0; i < types.size(); ++i) {
            const double span = -360.0 * 16 * double(types[i].count) / double(total);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(sliceColour(i, int(types.size())));
            painter.drawPie(pie, int(std::lround(angle)), int(std::lround(span)));
            angle += span;
        }
    }
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double legendLeft = area.right() - legendWidth;
    const double legendTop = area.top() + 44 + std::max(0.0, (body - lineHeight * entries.size()) / 2);
    for (int i = 0; i < entries.size(); ++i) {
        const double y = legendTop + i * lineHeight;
        painter.setPen(Qt::NoPen);
        painter.setBrush(sliceColour(i, int(types.size())));
        const double mark = std::min(10.0, lineHeight * 0.6);
        painter.drawRect(QRectF(legendLeft, y + (lineHeight - mark) / 2, mark, mark));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(legendLeft + 16, y, legendWidth - 16, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(entries[i], Qt::ElideRight, legendWidth - 16));
    }
}

void paintScatter(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    double right = 0, top = 0;
    for (const TypeCount &t : chart.types) {
        right = std::max(right, t.hours);
        top = std::max(top, double(t.count));
    }
    const Axis x = valueAxis(right);
    const Axis y = valueAxis(top);
    const QRectF plot(area.left() + 90, area.top() + 44, area.width() - 120, area.height() - 44 - 70);
    drawValueAxis(painter, plot, y, false, QStringLiteral("故障次数"), true);
    painter.setFont(chartFont(11));
    for (double v = 0; v <= x.top + x.step / 2; v += x.step) {
        const double px = plot.left() + plot.width() * v / x.top;
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(px - 40, plot.bottom() + 4, 80, 16), Qt::AlignCenter, numberText(v));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setFont(chartFont(12));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 22, plot.width(), 18), Qt::AlignCenter,
                     QStringLiteral("累计时间"));
    painter.setBrush(kHoursColour);
    painter.setPen(QPen(Qt::white, 1));
    for (const TypeCount &t : chart.types) {
        const QPointF p(plot.left() + plot.width() * t.hours / x.top, plot.bottom() - plot.height() * t.count / y.top);
        painter.drawEllipse(p, 5, 5);
    }
    painter.setBrush(Qt::NoBrush);
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - 26, area.width(), 26),
                  {{QStringLiteral("累计时间 / 累计次数"), kHoursColour}});
}

void paintPareto(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const QList<ParetoRow> rows = paretoFigures(chart.types);
    QList<TypeCount> ranked;
    for (const ParetoRow &row : rows)
        ranked << TypeCount{row.type, row.hours, row.count};
    const QList<TypeCount> bars = foldTypes(ranked);
    const QStringList labels = typeNames(bars);
    qint64 total = 0, top = 0;
    for (const TypeCount &t : bars) {
        total += t.count;
        top = std::max(top, t.count);
    }
    const Axis axis = valueAxis(double(top));
    const Axis percent{100, 20};
    const QString vital = vitalFewCaption(chart.types);
    // Every vital type is named: the text wraps over up to three lines, in a smaller font when it
    // needs more; only beyond the smallest size is the end cut.
    const double vitalWidth = area.width() - 40;
    QFont vitalFont = chartFont(12);
    double vitalHeight = 0;
    for (double size = 12; size >= 7; size -= 0.5) {
        vitalFont = chartFont(size);
        const QFontMetricsF metrics(vitalFont);
        vitalHeight = metrics.boundingRect(QRectF(0, 0, vitalWidth, 10000), Qt::AlignLeft | Qt::TextWordWrap, vital).height();
        if (vitalHeight <= 3 * metrics.lineSpacing() + 1)
            break;
    }
    const double legend = 26;
    const double vitalLine = std::min(vitalHeight, 3 * QFontMetricsF(vitalFont).lineSpacing()) + 6;
    QRectF plot(area.left() + 90, area.top() + 44, area.width() - 180, 0);
    const double labelSpace = categoryLabelSpace(labels, plot.width(), area.height() * 0.28);
    plot.setBottom(area.bottom() - legend - vitalLine - labelSpace - 6);
    drawValueAxis(painter, plot, axis, false, QStringLiteral("故障次数"), true);
    drawValueAxis(painter, plot, percent, true, QStringLiteral("累计百分比"), false, QStringLiteral("%"));
    const double slot = plot.width() / std::max<qsizetype>(1, bars.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHoursColour);
    for (int i = 0; i < bars.size(); ++i) {
        const double height = plot.height() * double(bars[i].count) / axis.top;
        painter.drawRect(QRectF(plot.left() + i * slot + slot * 0.15, plot.bottom() - height, slot * 0.7, height));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // The 80% line across the plot.
    const double cutY = plot.bottom() - plot.height() * kParetoCutPercent / 100;
    painter.setPen(QPen(kLineColour, 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), cutY), QPointF(plot.right(), cutY));
    painter.setFont(chartFont(11));
    painter.drawText(QRectF(plot.left() + 4, cutY - 16, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("80%"));
    // The cumulative line through the bars' centres.
    if (total > 0) {
        QPainterPath path;
        qint64 running = 0;
        QList<QPointF> points;
        for (int i = 0; i < bars.size(); ++i) {
            running += bars[i].count;
            points << QPointF(plot.left() + (i + 0.5) * slot,
                              plot.bottom() - plot.height() * double(running) / double(total));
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
    drawCategoryLabels(painter, plot, labels, labelSpace);
    painter.setPen(Qt::black);
    painter.setFont(vitalFont);
    const QRectF vitalRow(area.left() + 20, area.bottom() - legend - vitalLine, vitalWidth, vitalLine);
    painter.save();
    painter.setClipRect(vitalRow);
    painter.drawText(vitalRow, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, vital);
    painter.restore();
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - legend, area.width(), legend),
                  {{QStringLiteral("故障次数"), kHoursColour}, {QStringLiteral("累计百分比"), kLineColour, true}});
}

void paintMonths(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    double top = 0;
    for (const MonthFigures &m : chart.months)
        top = std::max({top, m.hours, m.count});
    const Axis axis = valueAxis(top);
    const QRectF plot(area.left() + 90, area.top() + 44, area.width() - 120, area.height() - 44 - 26 - 44);
    drawValueAxis(painter, plot, axis, false, QString(), true);
    const int n = int(chart.months.size());
    const double slot = plot.width() / std::max(1, n);
    QStringList labels;
    for (const MonthFigures &m : chart.months)
        labels << QString::number(m.month);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    drawCategoryLabels(painter, plot, labels, 22);
    painter.setFont(chartFont(12));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 22, plot.width(), 18), Qt::AlignCenter, QStringLiteral("月份"));
    const auto line = [&](auto value, const QColor &colour) {
        QPainterPath path;
        for (int i = 0; i < n; ++i) {
            const QPointF p(plot.left() + (i + 0.5) * slot, plot.bottom() - plot.height() * value(chart.months[i]) / axis.top);
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setBrush(colour);
        for (int i = 0; i < n; ++i)
            painter.drawEllipse(QPointF(plot.left() + (i + 0.5) * slot,
                                        plot.bottom() - plot.height() * value(chart.months[i]) / axis.top), 3, 3);
        painter.setBrush(Qt::NoBrush);
    };
    line([](const MonthFigures &m) { return m.hours; }, kHoursColour);
    line([](const MonthFigures &m) { return m.count; }, kCountColour);
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - 26, area.width(), 26),
                  {{QStringLiteral("累计故障时间"), kHoursColour, true}, {QStringLiteral("累计故障次数"), kCountColour, true}});
}

bool paintOnPage(QPainter &painter, const QRectF &page, const ChartData &chart)
{
    const double scale = page.width() / kPrintedWidth;
    // No taller than three quarters of its width: a portrait page keeps the chart's proportions.
    const double height = std::min(page.height() / scale, kPrintedWidth * 0.75);
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    paintChart(painter, QSizeF(kPrintedWidth, height), chart);
    painter.restore();
    return true;
}

} // namespace

QString foldedLabel(qsizetype n)
{
    return QStringLiteral("其余%1项").arg(n);
}

QList<TypeCount> foldTypes(const QList<TypeCount> &types, int limit)
{
    if (types.size() <= limit)
        return types;
    QList<TypeCount> shown = types.mid(0, limit);
    TypeCount rest{foldedLabel(types.size() - limit), 0, 0};
    for (qsizetype i = limit; i < types.size(); ++i) {
        rest.hours += types[i].hours;
        rest.count += types[i].count;
    }
    shown << rest;
    return shown;
}

ChartData frequencyChartData(ChartStyle style, const QList<TypeCount> &rankedTypes, const QList<TypeCount> &allTypes)
{
    return {kFrequencyChartTitle, style, style == ChartStyle::Pareto ? allTypes : rankedTypes, {}};
}

ChartData annualChartData(const QString &yearText, const QString &shift, const db::RecordSet &months)
{
    ChartData chart{QString(), ChartStyle::MonthlyLines, {}, {}};
    if (months.isEmpty())
        return chart;
    chart.title = annualChartTitle(yearText, shift);
    for (qint64 r = 0; r < months.recordCount(); ++r)
        chart.months << MonthFigures{months.value(r, 0).toInt(), months.value(r, 1).toDouble(), months.value(r, 2).toDouble()};
    return chart;
}

bool ChartData::isEmpty() const
{
    return style == ChartStyle::MonthlyLines ? months.isEmpty() : types.isEmpty();
}

QString vitalFewCaption(const QList<TypeCount> &types)
{
    const QStringList names = vitalFewTypes(paretoFigures(types));
    if (names.isEmpty())
        return {};
    return QStringLiteral("关键少数（累计%1%）：").arg(kParetoCutPercent) + names.join(QStringLiteral("、"));
}

void paintChart(QPainter &painter, const QSizeF &size, const ChartData &chart)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), size);
    drawTitle(painter, area, chart.title);
    if (!chart.isEmpty()) {
        const QRectF body = area.adjusted(10, 0, -10, -6);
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
    paintOnPage(painter, QRectF(QPointF(0, 0), page.size()), chart);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印未完成");
        return false;
    }
    return true;
}

bool writeChartPdf(const ChartData &chart, const QString &path, QString *error)
{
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
        writer.setResolution(1200);
        writer.setPageLayout(chartPageLayout());
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("无法写入文件 %1").arg(path);
            file.cancel();
            return false;
        }
        paintOnPage(painter, QRectF(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()), chart);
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
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QSize chartImageSize()
{
    return chartPageLayout().paintRectPixels(kChartImageDotsPerInch).size();
}

bool writeChartImage(const ChartData &chart, const QString &path, QString *error)
{
    QImage image(chartImageSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(kChartImageDotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(kChartImageDotsPerInch / 0.0254));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintOnPage(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), chart);
    }
    db::WholeFile file(path);
    if (file.open() && image.save(&file, "PNG") && file.commit())
        return true;
    file.cancel();
    if (error)
        *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.failureReason());
    return false;
}

bool writeChartFile(const ChartData &chart, const QString &path, QString *error)
{
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return writeChartPdf(chart, path, error);
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return writeChartImage(chart, path, error);
    if (error)
        *error = QStringLiteral("图表文件须以 .pdf 或 .png 结尾：%1").arg(path);
    return false;
}

} // namespace quorin::statistics
