#pragma once

#include "reliability/ReliabilityRun.h"
#include "reliability/WeibullFit.h"

#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace quorin::reliability {

// What the two plots of one fault type show.
struct ReliabilityPlotData {
    QString faultType;
    std::vector<MedianRankPoint> points; // the failures at their median ranks
    std::optional<WeibullFit> fit;       // the shown fit; none: points only
    QString fitMethod;                   // "极大似然" or "中位秩回归"
    double currentCycleDays = 0;
    std::optional<double> recommendedDays;
};

ReliabilityPlotData plotDataOf(const ReliabilityRow &row);

// The Weibull probability plot: failures at their median ranks and the fitted line, time in days on a
// logarithmic axis, cumulative failure probability in % on the Weibull axis (a fit is a straight line).
void paintWeibullPlot(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data);
// The reliability curve R(t) of the fit, with the current cycle T and the recommended cycle marked.
void paintReliabilityCurve(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data);
// Both, side by side when the area is wide, else one above the other.
void paintReliabilityPlots(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data);

// The y of a cumulative probability on the Weibull axis: ln(−ln(1 − F)).
double weibullAxisValue(double unreliability);

} // namespace quorin::reliability
