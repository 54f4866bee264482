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

    // The same one failure at a time, for a caller stepping through an equipment's records: the same
    // running sums, held here while it steps and handed back by finish().
    class Equipment {
    public:
        Equipment(LaplaceTrend &trend, double observedDays)
            : m_trend(trend), m_observedDays(observedDays), m_deviationSum(trend.m_deviationSum)
        {
        }
        void addFailure(double failureTime)
        {
            m_deviationSum += failureTime - m_observedDays / 2;
            ++m_failures;
        }
        void finish()
        {
            m_trend.m_deviationSum = m_deviationSum;
            m_trend.m_variance += double(m_failures) * m_observedDays * m_observedDays / 12;
        }

    private:
        LaplaceTrend &m_trend;
        double m_observedDays;
        double m_deviationSum;
        qsizetype m_failures = 0;
    };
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
