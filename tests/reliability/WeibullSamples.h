#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace quorin::test {

// Weibull lives drawn by inverse transform from a fixed-seed 64-bit Mersenne Twister. The uniform is
// made from the engine's bits by hand: the engine's sequence is fixed by the standard, the library's
// distributions are not, so every compiler draws the same sample.
class WeibullSampler {
public:
    explicit WeibullSampler(std::uint64_t seed) : m_engine(seed) {}

    double uniform() // in (0, 1)
    {
        return (double(m_engine() >> 11) + 0.5) * 0x1.0p-53;
    }
    double life(double beta, double eta) { return eta * std::pow(-std::log(uniform()), 1.0 / beta); }

private:
    std::mt19937_64 m_engine;
};

struct CensoredSample {
    std::vector<double> complete;
    std::vector<double> suspensions;
};

// `count` units, each with a life and an independent censoring time drawn from a Weibull of the same
// shape whose scale makes P(censor < life) = censoredShare; each unit shows the earlier of the two.
inline CensoredSample censoredWeibullSample(std::uint64_t seed, double beta, double eta, int count,
                                            double censoredShare)
{
    WeibullSampler sampler(seed);
    CensoredSample sample;
    // With equal shapes P(C < T) = 1 / (1 + (etaC / eta)^beta).
    const double censorEta = censoredShare > 0 ? eta * std::pow(1.0 / censoredShare - 1.0, 1.0 / beta) : 0;
    for (int i = 0; i < count; ++i) {
        const double life = sampler.life(beta, eta);
        const double censor = censoredShare > 0 ? sampler.life(beta, censorEta) : life + 1;
        if (censor < life)
            sample.suspensions.push_back(censor);
        else
            sample.complete.push_back(life);
    }
    return sample;
}

} // namespace quorin::test
