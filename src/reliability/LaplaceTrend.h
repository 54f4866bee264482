#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quorin::reliability {

// The pooled Laplace test of a trend in failure times, each equipment observed over [0, T_i]:
// U = Σᵢ Σⱼ (tᵢⱼ − Tᵢ/2) / √(Σᵢ nᵢ·Tᵢ²/12). Under a constant failure rate U is about standard normal.
class LaplaceTrend {
public:
    // One equipment's failure times (days from the start of its observation) over `observedDays`.
    void addEquipment(const std::vector<double> &failureTimes, double observedDays);
    // The same one failure at a time, then the equipment's count of them: the same sums.
    void addFailure(double failureTime, double observedDays) { m_deviationSum += failureTime - observedDays / 2; }
    void endEquipment(qsizetype failures, double observedDays)
    {
        m_variance += double(failures) * observedDays * observedDays / 12;
    }
    // Nothing without a failure.
    std::optional<double> statistic() const;

private:
    double m_deviationSum = 0;
    double m_variance = 0;
};

enum class Trend { Worsening, Improving, None };
inline constexpr double kLaplaceCriticalValue = 1.96; // two-sided 5%

Trend trendOf(double u);
QString trendText(Trend trend); // "恶化", "改善", "无明显趋势"

} // namespace quorin::reliability
