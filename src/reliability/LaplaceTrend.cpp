/*
 * Pools the equipment's deviation sums and variance terms into one Laplace statistic, and maps the
 * statistic to a trend and its text at the two-sided 5% limit.
 */
#include "reliability/LaplaceTrend.h"

#include <cmath>

namespace quorin::reliability {

void LaplaceTrend::addEquipment(const std::vector<double> &failureTimes, double observedDays)
{
    // The helper copies the running sum and writes it back in finish, together with its variance
    // term, so finish must run exactly once.
    Equipment equipment(*this, observedDays);
    for (double t : failureTimes)
        equipment.addFailure(t);
    equipment.finish();
}

std::optional<double> LaplaceTrend::statistic() const
{
    // The variance is zero when no equipment had a failure, or when every observation lasted 0
    // days.
    if (!(m_variance > 0))
        return std::nullopt;
    return m_deviationSum / std::sqrt(m_variance);
}

Trend trendOf(double u)
{
    // For example, u = 2.1 reads as worsening, u = −2.1 as improving, and u = 1.5 as no clear
    // trend.
    if (u > kLaplaceCriticalValue)
        return Trend::Worsening;
    if (u < -kLaplaceCriticalValue)
        return Trend::Improving;
    return Trend::None;
}

QString trendText(Trend trend)
{
    switch (trend) {
    case Trend::Worsening: return QStringLiteral("恶化");
    case Trend::Improving: return QStringLiteral("改善");
    case Trend::None: break;
    }
    return QStringLiteral("无明显趋势");
}

} // namespace quorin::reliability
