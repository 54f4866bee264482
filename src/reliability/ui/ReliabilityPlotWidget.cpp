/*
 * Shows one reliability plot: setData stores the fault type's plot data and schedules a repaint,
 * and paintEvent hands the painter and widget size to the Weibull or curve drawing picked by the
 * kind, or centres a prompt when there is no data.
 */
#include "reliability/ui/ReliabilityPlotWidget.h"

#include <QPainter>

namespace quorin::ui {

ReliabilityPlotWidget::ReliabilityPlotWidget(Kind kind, const QString &name, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setObjectName(name);
    setMinimumSize(360, 240);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void ReliabilityPlotWidget::setData(const std::optional<reliability::ReliabilityPlotData> &data)
{
    m_data = data;
    update();
}

void ReliabilityPlotWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_data) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("在结果表中选择一种故障类型，查看其图形"));
        return;
    }
    if (m_kind == Kind::WeibullProbability)
        reliability::paintWeibullPlot(painter, QSizeF(size()), *m_data);
    else
        reliability::paintReliabilityCurve(painter, QSizeF(size()), *m_data);
}

} // namespace quorin::ui
