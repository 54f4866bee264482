#include "reliability/RankLogSums.h"

#include <cmath>

namespace quorin::reliability {

namespace {

// A block spans b from its first value to 17/15 of it, its centre in the middle, so |b − c| ≤ c/16:
// the first term left out, (1/16)^14 times a coefficient below 1, is below 10^-16.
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

void RankLogSums::addRun(const double *b, std::size_t count, double centredX)
{
    for (std::size_t i = 0; i < count;) {
        if (m_blocks.empty() || !(b[i] >= m_blocks.back().lowest && b[i] <= m_blocks.back().lowest * kBlockSpan)) {
            Block block;
            block.lowest = b[i];
            block.centre = 0.5 * (1 + kBlockSpan) * b[i];
            m_blocks.push_back(block);
        }
        Block &block = m_blocks.back();
        const double highest = block.lowest * kBlockSpan;
        // Σ t^k of the run's lives in this block, kept apart from the block's sums so that x multiplies
        // them once.
        std::array<double, kTerms + 1> powers{};
        std::size_t j = i;
        for (; j < count && b[j] >= block.lowest && b[j] <= highest; ++j) {
            const double t = (b[j] - block.centre) / block.centre;
            // Two chains of t² (odd and even powers): half as long a chain of products as one of t.
            const double t2 = t * t;
            double odd = t, even = t2;
            for (int k = 1; k + 1 <= kTerms; k += 2) {
                powers[std::size_t(k)] += odd;
                powers[std::size_t(k + 1)] += even;
                odd *= t2;
                even *= t2;
            }
            if (kTerms % 2)
                powers[std::size_t(kTerms)] += odd;
        }
        block.lives += double(j - i);
        block.centredXSum += double(j - i) * centredX;
        for (int k = 1; k <= kTerms; ++k) {
            block.powers[std::size_t(k)] += powers[std::size_t(k)];
            block.xPowers[std::size_t(k)] += centredX * powers[std::size_t(k)];
        }
        i = j;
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
