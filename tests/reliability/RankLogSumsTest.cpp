#include "reliability/RankLogSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quorin::reliability;

// The series give the sums a logarithm per life gives, to rounding, over the spread of b the ranks
// produce (a first rank's 10^-5 up to the last's ln n) and the spread of ℓ the rounds visit.
TEST(RankLogSums, SameAsTheDirectSums)
{
    struct Case {
        const char *name;
        int lives;
        int tie; // lives sharing an x
    };
    const Case cases[] = {{"two lives", 2, 1}, {"five lives", 5, 2}, {"a hundred", 100, 7}, {"many", 30000, 90}};
    for (const Case &c : cases) {
        const int n = c.lives;
        std::vector<double> b(static_cast<std::size_t>(n)), xs(static_cast<std::size_t>(n));
        double meanX = 0;
        for (int i = 0; i < n; ++i) {
            const double rankF = (i + 1 - 0.3) / (n + 0.4); // Benard's ranks without suspensions
            b[std::size_t(i)] = -std::log1p(-rankF);
            xs[std::size_t(i)] = std::log(3.0 + double(i / c.tie));
            meanX += xs[std::size_t(i)];
        }
        meanX /= n;
        for (double &x : xs)
            x -= meanX;
        RankLogSums sums;
        for (int i = 0; i < n; i += c.tie) // a run per x
            sums.addRun(&b[std::size_t(i)], std::size_t(std::min(c.tie, n - i)), xs[std::size_t(i)]);
        for (double ell : {0.0, 1e-6, 0.003, 0.07, 0.9, 12.0}) {
            double y = 0, yy = 0, xy = 0;
            for (int i = 0; i < n; ++i) {
                const double v = std::log(ell + b[std::size_t(i)]);
                y += v;
                yy += v * v;
                xy += xs[std::size_t(i)] * v;
            }
            const RankLogSums::Sums at = sums.at(ell);
            const double scale = double(n);
            EXPECT_NEAR(at.y, y, 1e-13 * std::max(scale, std::abs(y))) << c.name << " ℓ=" << ell;
            EXPECT_NEAR(at.yy, yy, 1e-13 * std::max(scale, yy)) << c.name << " ℓ=" << ell;
            EXPECT_NEAR(at.xy, xy, 1e-13 * scale) << c.name << " ℓ=" << ell;
        }
    }
}
