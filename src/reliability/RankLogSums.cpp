#include "reliability/RankLogSums.h"

#include <algorithm>
#include <cmath>

namespace quorin::reliability {

namespace {

// A block spans b from its first value to at most 17/15 of it, so |b − c| ≤ c/16 about its middle c:
// the first term left out, (1/16)^14, is below 10^-16.
constexpr double kBlockSpan = 17.0 / 15.0;

// ln(1 + u) = Σ (−1)^(k+1) u^k / k and ln²(1 + u) = Σ (−1)^m (2 H(m−1)/m) u^m, H the harmonic numbers.
constexpr std::array<double, RankLogSums::kTerms + 1> logCoefficients()
{
    std::array<double, RankLogSums::kTerms + 1> a{};
    for (int k = 1; k <= RankLogSums::kTerms; ++k)
        a[std::size_t(k)] = (k % 2 ? 1.0 : -1.0) / k;
    return a;
}
constexpr std::array<double, RankLogSums::kTerms + 1> squareCoefficients()
{
    std::array<double, RankLogSums::kTerms + 1> e{};
    double harmonic = 0;
    for (int m = 2; m <= RankLogSums::kTerms; ++m) {
        harmonic += 1.0 / (m - 1);
        e[std::size_t(m)] = (m % 2 ? -1.0 : 1.0) * 2 * harmonic / m;
    }
    return e;
}
constexpr std::array<double, RankLogSums::kTerms + 1> kLog = logCoefficients();
constexpr std::array<double, RankLogSums::kTerms + 1> kSquare = squareCoefficients();

} // namespace

RankLogSums::RankLogSums(const std::vector<double> &b, const std::vector<double> &centredXs)
{
    for (std::size_t i = 0; i < b.size();) {
        // A block runs on while its values stay within the span (the ranks' b come ascending).
        double lowest = b[i], highest = b[i];
        std::size_t end = i + 1;
        for (; end < b.size(); ++end) {
            const double low = std::min(lowest, b[end]), high = std::max(highest, b[end]);
            if (!(high <= low * kBlockSpan))
                break;
            lowest = low;
            highest = high;
        }
        Block block;
        block.centre = 0.5 * (lowest + highest);
        block.lives = double(end - i);
        for (std::size_t j = i; j < end; ++j) {
            const double t = (b[j] - block.centre) / block.centre;
            const double dx = centredXs[j];
            block.centredXSum += dx;
            double power = t;
            for (int k = 1; k <= kTerms; ++k) {
                block.powers[std::size_t(k)] += power;
                block.xPowers[std::size_t(k)] += dx * power;
                power *= t;
            }
        }
        m_blocks.push_back(block);
        i = end;
    }
}

RankLogSums::Sums RankLogSums::at(double ell) const
{
    Sums sums;
    for (const Block &block : m_blocks) {
        // ln(ℓ + b) = ln(ℓ + c) + ln(1 + s·t), s = c/(ℓ + c), t = (b − c)/c.
        const double logCentre = std::log(ell + block.centre);
        const double s = block.centre / (ell + block.centre);
        double once = 0, squared = 0, crossed = 0;
        double sk = 1;
        for (int k = 1; k <= kTerms; ++k) {
            sk *= s;
            once += kLog[std::size_t(k)] * sk * block.powers[std::size_t(k)];
            squared += kSquare[std::size_t(k)] * sk * block.powers[std::size_t(k)];
            crossed += kLog[std::size_t(k)] * sk * block.xPowers[std::size_t(k)];
        }
        sums.y += block.lives * logCentre + once;
        sums.yy += block.lives * logCentre * logCentre + 2 * logCentre * once + squared;
        sums.xy += block.centredXSum * logCentre + crossed;
    }
    return sums;
}

} // namespace quorin::reliability
