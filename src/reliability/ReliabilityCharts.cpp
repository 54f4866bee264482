/*
 * Paints one fault type's Weibull probability plot and reliability curve from ReliabilityPlotData,
 * which plotDataOf fills from a row's figures and its tallied lives. The probability plot puts
 * log10 of days on x and ln(−ln(1 − F)) on y, so a Weibull fit is a straight line; a 90% band from
 * the fit's log covariance can surround it. The curve plots R(t) of the shown fit and marks the
 * current and recommended cycles. paintReliabilityPlots divides the given size between the two.
 */
#include "reliability/ReliabilityCharts.h"

#include "charts/ChartPrimitives.h"
#include "db/TextHelpers.h"
#include "reliability/TruncatedWeibull.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorin::reliability {

using charts::Axis;
using charts::chartFont;
using charts::drawLegendRow;
using charts::drawTitle;
using charts::drawValueAxis;
using charts::kCountColour;
using charts::kGridColour;
using charts::kHoursColour;
using charts::kLineColour;

namespace {

// Probabilities the Weibull axis is labelled with, in %.
constexpr double kProbabilityTicks[] = {0.001, 0.01, 0.1, 0.5, 1, 2, 5, 10, 20, 30, 50, 63.2, 80, 90, 95, 99, 99.9};

QString daysText(double days)
{
    // Short cycles keep one decimal: 7.25 days shows with one decimal, 12.4 days as 12.
    return QString::number(days, 'f', days < 10 ? 1 : 0);
}

QString fitCaption(const ReliabilityPlotData &data)
{
    // Dereferences the fit, so it is called only where data.fit is set.
    return QStringLiteral("拟合线 β=%1，η=%2天（极大似然）")
        .arg(QString::number(data.fit->beta, 'f', 3), QString::number(data.fit->eta, 'f', 1));
}

void drawNote(QPainter &painter, const QRectF &plot, const QString &text)
{
    painter.setPen(Qt::darkGray);
    painter.setFont(chartFont(13));
    painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace

double weibullAxisValue(double unreliability)
{
    // log1p keeps small F accurate; at F = 0.632 the value is about 0, since −ln(0.368) ≈ 1.
    return std::log(-std::log1p(-unreliability));
}

double probabilityAxisBottom(double lowestF)
{
    // The bottom never sits above 1%, so the low ticks always show.
    double bottom = std::min(0.01, lowestF);
    for (double tick : kProbabilityTicks) {
        // Takes the largest tick not above min(lowestF, 1%): a lowest F of 0.3% gives the 0.1%
        // tick, and one of 20% gives 1%.
        if (tick / 100 <= std::min(lowestF, 0.01))
            bottom = tick / 100;
    }
    // Below the lowest tick: the decade under the point.
    if (lowestF < kProbabilityTicks[0] / 100)
        bottom = std::pow(10.0, std::floor(std::log10(lowestF)));
    return bottom;
}

std::pair<double, double> weibullBand(const WeibullFit &fit, const LogCovariance &covariance, double days)
{
    // y = β(ln t − ln η); ∂y/∂ln β = y, ∂y/∂ln η = −β.
    const double y = fit.beta * (std::log(days) - std::log(fit.eta));
    // Delta method on y: Var y = y²·Var ln β − 2·y·β·Cov + β²·Var ln η, the cross term negative
    // because ∂y/∂ln η = −β.
    const double variance = y * y * covariance.logBeta - 2 * y * fit.beta * covariance.between +
                            fit.beta * fit.beta * covariance.logEta;
    // A variance slightly below zero from rounding gives a band of zero width instead of a square
    // root of a negative.
    const double half = kNormalQuantile90 * std::sqrt(std::max(0.0, variance));
    return {y - half, y + half};
}

ReliabilityPlotData plotDataOf(const ReliabilityRow &row)
{
    ReliabilityPlotData data;
    data.faultType = row.label();
    // Without a shown fit, the points fall back to plain median ranks.
    data.fit = row.figures.shownFit();
    data.covariance = row.figures.covariance;
    // The one type plotted gets its lives back from the tallies the row keeps.
    const LifeData lives{row.completeDays.expanded(), row.suspensionDays.expanded(), row.figures.truncationDays};
    data.points = data.fit ? conditionalRankPoints(lives, *data.fit) : medianRankPoints(lives.lives, lives.suspensions);
    data.currentCycleDays = row.figures.currentCycleDays;
    data.recommendedDays = row.figures.recommendedDays();
    return data;
}

void paintWeibullPlot(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), size);
    drawTitle(painter, area, QStringLiteral("威布尔概率图：%1").arg(data.faultType));
    const QRectF plot(area.left() + 70, area.top() + 40, area.width() - 90, area.height() - 40 - 70);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(plot);

    std::vector<MedianRankPoint> points;
    for (const MedianRankPoint &p : data.points) {
        // A log axis cannot place zero or negative days.
        if (p.days > 0)
            points.push_back(p);
    }
    if (points.empty()) {
        drawNote(painter, plot, QStringLiteral("无完整间隔，无法绘制"));
        painter.restore();
        return;
    }

    // Whole decades around the lives.
    double shortest = points.front().days, longest = points.front().days;
    double lowestF = points.front().unreliability, highestF = points.front().unreliability;
    for (const MedianRankPoint &p : points) {
        shortest = std::min(shortest, p.days);
        longest = std::max(longest, p.days);
        lowestF = std::min(lowestF, p.unreliability);
        highestF = std::max(highestF, p.unreliability);
    }
    // Lives from 3 to 40 days give decades 0 to 2, an axis from 1 to 100 days; a single life of 10
    // days is widened to 10 to 100.
    const int firstDecade = int(std::floor(std::log10(shortest)));
    int lastDecade = int(std::ceil(std::log10(longest)));
    if (lastDecade <= firstDecade)
        lastDecade = firstDecade + 1;
    const double logLeft = firstDecade, logRight = lastDecade;
    const double bottomF = probabilityAxisBottom(lowestF);
    // The top is 99% unless some point lies above it; points above 99.9% fall outside the plot and
    // are clipped when drawn.
    double topF = 0.99;
    if (highestF > 0.99)
        topF = 0.999;
    const double yBottom = weibullAxisValue(bottomF), yTop = weibullAxisValue(topF);
    const auto toX = [&](double days) {
        return plot.left() + plot.width() * (std::log10(days) - logLeft) / (logRight - logLeft);
    };
    const auto toY = [&](double y) { return plot.bottom() - plot.height() * (y - yBottom) / (yTop - yBottom); };

    // Grid and labels: 1, 2, 5 of each decade; the probability ticks.
    painter.setFont(chartFont(11));
    for (int decade = firstDecade; decade <= lastDecade; ++decade) {
        for (double factor : {1.0, 2.0, 5.0}) {
            const double days = factor * std::pow(10.0, decade);
            // Stops at a tick past the right edge; the 1e-9 keeps an exact decade from being lost
            // to log10 rounding.
            if (std::log10(days) > logRight + 1e-9)
                break;
            const double x = toX(days);
            painter.setPen(QPen(kGridColour, 1));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x - 40, plot.bottom() + 4, 80, 16), Qt::AlignCenter, formatTotal(days));
        }
    }
    // Labels from the bottom up, each at least a line above the one before; the grid line of every tick.
    double lastLabelY = plot.bottom() + 100;
    // lastLabelY starts 100 px below the plot, so the lowest tick in range is always labelled.
    for (double tick : kProbabilityTicks) {
        const double f = tick / 100;
        // The 1e-12 margins keep ticks that sit exactly on the bottom or top bound.
        if (f < bottomF - 1e-12 || f > topF + 1e-12)
            continue;
        const double y = toY(weibullAxisValue(f));
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // Screen y falls as the probability rises; a tick less than 14 px above the last label
        // keeps its grid line but not its label.
        if (lastLabelY - y < 14)
            continue;
        lastLabelY = y;
        painter.setPen(Qt::black);
        painter.drawText(QRectF(plot.left() - 66, y - 8, 60, 16), Qt::AlignRight | Qt::AlignVCenter,
                         formatTotal(tick) + u'%');
    }
    painter.setPen(QPen(Qt::black, 1));
    // The border is drawn again so the grid lines do not cover it.
    painter.drawRect(plot);
    painter.setFont(chartFont(12));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 20, plot.width(), 18), Qt::AlignCenter,
                     QStringLiteral("故障间隔时间（天，对数刻度）"));
    painter.save();
    painter.translate(area.left() + 12, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -10, plot.height(), 18), Qt::AlignCenter,
                     QStringLiteral("累计失效概率 F(t)"));
    painter.restore();

    painter.save();
    // The clip keeps off-scale points, the band and the fit line inside the frame.
    painter.setClipRect(plot);
    painter.setPen(QPen(Qt::white, 0.5));
    painter.setBrush(kHoursColour);
    // Smaller dots once there are more than 300 points, so they overlap less.
    const double radius = points.size() > 300 ? 2 : 3.5;
    for (const MedianRankPoint &p : points)
        painter.drawEllipse(QPointF(toX(p.days), toY(weibullAxisValue(p.unreliability))), radius, radius);
    painter.setBrush(Qt::NoBrush);
    if (data.fit && data.covariance) {
        // The 90% band: a curve either side of the line, widest far from the data's centre.
        QPainterPath band;
        // The band is sampled at 61 points evenly spaced in log days. The lower edge is drawn left
        // to right and the upper edge is added back right to left, so the path closes around the
        // band.
        constexpr int kSteps = 60;
        std::vector<QPointF> upper;
        for (int i = 0; i <= kSteps; ++i) {
            const double logDays = logLeft + (logRight - logLeft) * i / kSteps;
            const auto [low, high] = weibullBand(*data.fit, *data.covariance, std::pow(10.0, logDays));
            const QPointF lowPoint(toX(std::pow(10.0, logDays)), toY(low));
            if (i == 0)
                band.moveTo(lowPoint);
            else
                band.lineTo(lowPoint);
            upper.emplace_back(lowPoint.x(), toY(high));
        }
        for (auto it = upper.rbegin(); it != upper.rend(); ++it)
            band.lineTo(*it);
        band.closeSubpath();
        QColor fill = kLineColour;
        fill.setAlpha(50);
        painter.fillPath(band, fill);
    }
    if (data.fit) {
        // y = β(ln t − ln η): a straight line on these axes.
        const auto lineY = [&](double logDays) {
            // x is in log10 days, so it is converted to a natural log to match ln η.
            return data.fit->beta * (logDays * std::log(10.0) - std::log(data.fit->eta));
        };
        painter.setPen(QPen(kLineColour, 2));
        // Two end points are enough, since the fit is a straight line on these axes.
        painter.drawLine(QPointF(plot.left(), toY(lineY(logLeft))), QPointF(plot.right(), toY(lineY(logRight))));
    }
    painter.restore();

    QList<charts::LegendEntry> legend{{QStringLiteral("失效点（中位秩）"), kHoursColour}};
    if (data.fit)
        legend.append({fitCaption(data), kLineColour, true});
    if (data.fit && data.covariance)
        legend.append({QStringLiteral("90%置信带"), QColor(kLineColour.red(), kLineColour.green(), kLineColour.blue(), 50)});
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - 26, area.width(), 26), legend);
    painter.restore();
}

void paintReliabilityCurve(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), size);
    drawTitle(painter, area, QStringLiteral("可靠度曲线 R(t)：%1").arg(data.faultType));
    const QRectF plot(area.left() + 92, area.top() + 40, area.width() - 112, area.height() - 40 - 70);
    if (!data.fit) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(plot);
        drawNote(painter, plot, QStringLiteral("完整间隔少于5个：数据不足，无拟合"));
        painter.restore();
        return;
    }
    const WeibullFit fit = *data.fit;
    // Out to where 1% still survive, and past both cycles.
    double right = fit.eta * std::pow(-std::log(0.01), 1 / fit.beta);
    // The 1% point is η(−ln 0.01)^(1/β): β = 2 and η = 100 give about 215 days, and a current
    // cycle of 250 days then widens the axis to 300.
    right = std::max(right, data.currentCycleDays * 1.2);
    if (data.recommendedDays)
        right = std::max(right, *data.recommendedDays * 1.2);
    const Axis xAxis = charts::valueAxis(right);
    // The y axis reads 0 to 100% in steps of 20, while the curve below uses R as a fraction of the
    // plot height.
    drawValueAxis(painter, plot, Axis{100, 20}, false, QStringLiteral("可靠度 R(t)"), true, QStringLiteral("%"));
    painter.setFont(chartFont(11));
    // The half-step slack keeps the last tick when repeated addition drifts just past the top.
    for (double v = 0; v <= xAxis.top + xAxis.step / 2; v += xAxis.step) {
        const double x = plot.left() + plot.width() * v / xAxis.top;
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x - 40, plot.bottom() + 4, 80, 16), Qt::AlignCenter, charts::numberText(v));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setFont(chartFont(12));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 20, plot.width(), 18), Qt::AlignCenter,
                     QStringLiteral("运行时间（天）"));

    const auto toX = [&](double days) { return plot.left() + plot.width() * days / xAxis.top; };
    const auto toY = [&](double r) { return plot.bottom() - plot.height() * r; };
    QPainterPath curve;
    constexpr int kSteps = 240;
    // 241 samples from 0 to the axis top trace the curve.
    for (int i = 0; i <= kSteps; ++i) {
        const double t = xAxis.top * i / kSteps;
        const QPointF p(toX(t), toY(weibullReliability(fit, t)));
        if (i == 0)
            curve.moveTo(p);
        else
            curve.lineTo(p);
    }
    painter.setPen(QPen(kHoursColour, 2));
    painter.drawPath(curve);

    const auto mark = [&](double days, const QColor &colour, const QString &label, int row) {
        const double x = toX(days);
        const double r = weibullReliability(fit, days);
        painter.setPen(QPen(colour, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(x, toY(r)), 4, 4);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(colour);
        painter.setFont(chartFont(11));
        const QString text = QStringLiteral("%1 %2天 R=%3%").arg(label, daysText(days), QString::number(r * 100, 'f', 1));
        const double width = QFontMetricsF(painter.font()).horizontalAdvance(text) + 6;
        // The label goes right of the line unless it would overrun the plot's right edge, then
        // left.
        const double left = x + 4 + width <= plot.right() ? x + 4 : x - 4 - width;
        // Each mark's row puts its label 16 px lower, so the current and recommended labels never
        // overlap vertically.
        painter.drawText(QRectF(left, plot.top() + 4 + row * 16, width, 16), Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    QList<charts::LegendEntry> legend{{QStringLiteral("可靠度 R(t)"), kHoursColour, true}};
    // A current cycle of zero or less gets no mark and no legend entry.
    if (data.currentCycleDays > 0) {
        mark(data.currentCycleDays, kCountColour, QStringLiteral("当前周期"), 0);
        legend.append({QStringLiteral("当前周期 T"), kCountColour, true});
    }
    if (data.recommendedDays) {
        mark(*data.recommendedDays, kLineColour, QStringLiteral("建议周期"), 1);
        legend.append({QStringLiteral("建议周期"), kLineColour, true});
    }
    drawLegendRow(painter, QRectF(area.left(), area.bottom() - 26, area.width(), 26), legend);
    painter.restore();
}

void paintReliabilityPlots(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data)
{
    // Side by side when the width is at least 1.4 times the height: 1400×800 gives two 700×800
    // halves, while 800×800 stacks two 800×400 halves.
    const bool sideBySide = size.width() >= 1.4 * size.height();
    const QSizeF half = sideBySide ? QSizeF(size.width() / 2, size.height()) : QSizeF(size.width(), size.height() / 2);
    paintWeibullPlot(painter, half, data);
    painter.save();
    // Shifts the origin to the second half, since both painters draw from (0, 0).
    painter.translate(sideBySide ? QPointF(half.width(), 0) : QPointF(0, half.height()));
    paintReliabilityCurve(painter, half, data);
    painter.restore();
}

} // namespace quorin::reliability
