#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace quorin::reliability {

// The sums a round of the conditional regression needs, Σ y, Σ y² and Σ (x − x̄)·y with y = ln(ℓ + b)
// for every life (b = −ln(1 − F_rank) > 0, ℓ = −ln R(d′) ≥ 0), without a logarithm per life and round:
// the lives are held in blocks of near-equal b, and each block's share is a power series in
// (b − c)/(c + ℓ) around its centre c, whose moments are taken once. The series is cut where its
// terms are below a part in 10^16 of the block's, so the sums agree with the direct ones to rounding.
class RankLogSums {
public:
    // A run of lives of one time: their b (positive, best ascending as the ranks rise: fewer blocks)
    // and their x − x̄.
    void addRun(const double *b, std::size_t count, double centredX);

    struct Sums {
        double y = 0;
        double yy = 0;
        double xy = 0;
    };
    Sums at(double ell) const;

    static constexpr int kTerms = 13;

private:
    struct Block {
        double lowest = 0;
        double centre = 0;
        double lives = 0;
        double centredXSum = 0;                   // Σ (x − x̄)
        std::array<double, kTerms + 1> powers{};  // Σ t^k, t = (b − c)/c
        std::array<double, kTerms + 1> xPowers{}; // Σ (x − x̄)·t^k
    };
    std::vector<Block> m_blocks;
};

} // namespace quorin::reliability
