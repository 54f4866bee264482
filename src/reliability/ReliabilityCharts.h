#pragma once

#include "reliability/ReliabilityRun.h"
#include "reliability/LifeData.h"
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
    std::vector<MedianRankPoint> points; // the failures at their median ranks, read back to the fit's scale
    std::optional<WeibullFit> fit;       // the shown fit; none: points only
    std::optional<LogCovariance> covariance; // the fit's, for its 90% band
    double currentCycleDays = 0;
    std::optional<double> recommendedDays;
};

ReliabilityPlotData plotDataOf(const ReliabilityRow &row);

// The Weibull probability plot: failures at their median ranks, the fitted line and its 90% band,
// time in days on a logarithmic axis, cumulative failure probability in % on the Weibull axis (a fit
// is a straight line); the axis reaches down to the lowest point.
void paintWeibullPlot(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data);
// The reliability curve R(t) of the fit, with the current cycle T and the recommended cycle marked.
void paintReliabilityCurve(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data);
// Both, side by side when the area is wide, else one above the other.
void paintReliabilityPlots(QPainter &painter, const QSizeF &size, const ReliabilityPlotData &data);

// The y of a cumulative probability on the Weibull axis: ln(−ln(1 − F)).
double weibullAxisValue(double unreliability);
// The lowest probability the axis shows for points whose lowest F is `lowestF`: the tick at or below it.
double probabilityAxisBottom(double lowestF);
// The 90% band of the line y = β(ln t − ln η) at t, by the delta method: (lower y, upper y).
std::pair<double, double> weibullBand(const WeibullFit &fit, const LogCovariance &covariance, double days);

} // namespace quorin::reliability
