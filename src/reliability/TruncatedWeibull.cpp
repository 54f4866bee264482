#include "reliability/TruncatedWeibull.h"

#include "reliability/RankLogSums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace quorin::reliability {

namespace {

bool validData(const TalliedLives &data)
{
    if (data.lives.empty() || !(data.truncation >= 0) || !std::isfinite(data.truncation))
        return false;
    const auto above = [&](double v) { return std::isfinite(v) && v > data.truncation && v > 0; };
    return std::all_of(data.lives.values.begin(), data.lives.values.end(), above) &&
           std::all_of(data.suspensions.values.begin(), data.suspensions.values.end(), above);
}

// The Weibull likelihood of the conditional model, held as sums over distinct values. Logarithms are
// taken relative to the longest value so that x^β never overflows for the shapes the search visits.
class ConditionalWeibull {
public:
    explicit ConditionalWeibull(const TalliedLives &data)
        : m_lives(data.lives.size)
    {
        // Lives and suspensions alike, each distinct value once.
        const LifeTally &lives = data.lives, &suspended = data.suspensions;
        std::vector<double> values, counts;
        values.reserve(lives.values.size() + suspended.values.size());
        counts.reserve(values.capacity());
        for (std::size_t i = 0, j = 0; i < lives.values.size() || j < suspended.values.size();) {
            const bool life = j == suspended.values.size() ||
                              (i < lives.values.size() && lives.values[i] <= suspended.values[j]);
            const double value = life ? lives.values[i] : suspended.values[j];
            double count = 0;
            if (i < lives.values.size() && lives.values[i] == value)
                count += lives.counts[i++];
            if (j < suspended.values.size() && suspended.values[j] == value)
                count += suspended.counts[j++];
            values.push_back(value);
            counts.push_back(count);
        }
        m_logLongest = std::log(values.back());
        m_relativeLogs.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            m_relativeLogs.push_back(std::log(values[i]) - m_logLongest);
            m_total += counts[i];
        }
        m_counts = std::move(counts);
        for (std::size_t i = 0; i < lives.values.size(); ++i)
            m_lifeLogSum += lives.counts[i] * std::log(lives.values[i]);
        m_truncated = data.truncation > 0;
        m_truncationRelativeLog = m_truncated ? std::log(data.truncation) - m_logLongest : 0;
    }

    double lives() const { return m_lives; }
    double lifeLogSum() const { return m_lifeLogSum; }

    // ln S(β) with S = Σ (x^β − d′^β), the slope S′/S and, when asked, the slope's own slope
    // (S″/S − (S′/S)², the variance of ln x under the weights).
    void scaleSum(double beta, double &logSum, double &slopeRatio, double *ratioSlope = nullptr) const
    {
        // Σ x^β and Σ x^β·ln x relative to the longest, less d′'s share once for every value. Every value
        // lies at least half a day above d′, so the difference keeps its digits for the shapes searched.
        double s0 = 0, s1 = 0, s2 = 0;
        for (std::size_t i = 0; i < m_relativeLogs.size(); ++i) {
            const double lx = m_relativeLogs[i];
            const double px = m_counts[i] * std::exp(beta * lx);
            s0 += px;
            s1 += px * lx;
            s2 += px * lx * lx;
        }
        if (m_truncated) {
            const double pt = std::exp(beta * m_truncationRelativeLog);
            s0 -= m_total * pt;
            s1 -= m_total * pt * m_truncationRelativeLog;
            s2 -= m_total * pt * m_truncationRelativeLog * m_truncationRelativeLog;
        }
        logSum = beta * m_logLongest + std::log(s0);
        slopeRatio = m_logLongest + s1 / s0;
        if (ratioSlope)
            *ratioSlope = s2 / s0 - (s1 / s0) * (s1 / s0);
    }

    // The profile log-likelihood, its slope in β and, when asked, the slope's slope and η (scaleAt).
    void profile(double beta, double &value, double &slope, double *curvature = nullptr, double *scale = nullptr) const
    {
        double logSum = 0, ratio = 0, ratioSlope = 0;
        scaleSum(beta, logSum, ratio, curvature ? &ratioSlope : nullptr);
        const double r = m_lives;
        value = r * std::log(beta) - r * (logSum - std::log(r)) + (beta - 1) * m_lifeLogSum - r;
        slope = r / beta - r * ratio + m_lifeLogSum;
        if (curvature)
            *curvature = -r / (beta * beta) - r * ratioSlope;
        if (scale)
            *scale = std::exp((logSum - std::log(m_lives)) / beta);
    }

    double scaleAt(double beta) const
    {
        double logSum = 0, ratio = 0;
        scaleSum(beta, logSum, ratio);
        return std::exp((logSum - std::log(m_lives)) / beta);
    }

    // Σ over all values of (v^m·q)(x) − (v^m·q)(d′), m = 0, 1, 2, with q = (y/η)^β and v = ln y − ln η.
    std::array<double, 3> centredSums(double beta, double logEta) const
    {
        std::array<double, 3> sums{0, 0, 0};
        const auto add = [&](double logY, double weight) {
            const double v = logY - logEta;
            const double q = std::exp(beta * v);
            sums[0] += weight * q;
            sums[1] += weight * v * q;
            sums[2] += weight * v * v * q;
        };
        double total = 0;
        for (std::size_t i = 0; i < m_relativeLogs.size(); ++i) {
            add(m_relativeLogs[i] + m_logLongest, m_counts[i]);
            total += m_counts[i];
        }
        if (m_truncated)
            add(m_truncationRelativeLog + m_logLongest, -total);
        return sums;
    }

private:
    double m_lives = 0;
    double m_total = 0; // lives and suspensions
    double m_logLongest = 0;
    double m_lifeLogSum = 0;
    bool m_truncated = false;
    double m_truncationRelativeLog = 0;
    std::vector<double> m_relativeLogs;
    std::vector<double> m_counts;
};

constexpr double kLowestShape = 0.02;
constexpr double kHighestShape = 100;
constexpr int kShapeGridPoints = 49;

Interval logBounds(double estimate, double logVariance)
{
    const double half = kNormalQuantile90 * std::sqrt(logVariance);
    return {estimate * std::exp(-half), estimate * std::exp(half)};
}

double logUpperNormalTail(double z) // ln Q(z), Q the standard normal upper tail
{
    if (z < 30)
        return std::log(0.5 * std::erfc(z / std::sqrt(2.0)));
    // Far in the tail erfc underflows; its asymptotic series is exact to double precision there.
    const double z2 = z * z;
    return -0.5 * z2 - std::log(z * std::sqrt(2 * M_PI)) + std::log1p(-1 / z2 + 3 / (z2 * z2));
}

// The lognormal likelihood's maximum by Newton steps, from (μ, ln σ) = (mean, logSpread); none where
// the steps do not get there cleanly.
std::optional<LognormalFit> lognormalByNewton(double mean, double logSpread, double logSum, double logSquareSum,
                                              double r, double total, const std::vector<double> &suspendedLogs,
                                              const std::vector<double> &suspendedCounts, bool truncated,
                                              double logTruncation)
{
    struct Point {
        double value = 0;           // ln L
        double dMu = 0, dS = 0;     // its slope in μ and in s = ln σ
        double dMuMu = 0, dMuS = 0, dSS = 0;
    };
    const double logRootTwoPi = 0.5 * std::log(2 * M_PI);
    // ln Q(z) of the tail and the hazard λ = φ/Q, with ∂/∂μ, ∂/∂σ of ln Q(z), z = (y − μ)/σ:
    // λ/σ and λz/σ; second derivatives −λ(λ − z)/σ², −λ(z(λ − z) + 1)/σ² and −λz(z(λ − z) + 2)/σ².
    const auto addTail = [&](Point &p, double y, double mu, double sigma, double weight) {
        const double z = (y - mu) / sigma;
        const double logTail = logUpperNormalTail(z);
        const double hazard = std::exp(-0.5 * z * z - logRootTwoPi - logTail);
        const double bend = z * (hazard - z);
        const double s2 = sigma * sigma;
        p.value += weight * logTail;
        p.dMu += weight * hazard / sigma;
        p.dS += weight * hazard * z; // σ·∂/∂σ
        p.dMuMu -= weight * hazard * (hazard - z) / s2;
        p.dMuS -= weight * hazard * (bend + 1) / sigma; // σ·∂²/∂μ∂σ
        p.dSS -= weight * hazard * z * (bend + 2);      // σ²·∂²/∂σ²
    };
    const auto at = [&](double mu, double logSigma) {
        const double sigma = std::exp(logSigma);
        const double s2 = sigma * sigma;
        const double centred = logSum - r * mu;                               // Σ (ln t − μ)
        const double squares = logSquareSum - 2 * mu * logSum + r * mu * mu; // Σ (ln t − μ)²
        Point p;
        p.value = -logSum - r * logSigma - r * logRootTwoPi - 0.5 * squares / s2;
        p.dMu = centred / s2;
        p.dS = -r + squares / s2;
        p.dMuMu = -r / s2;
        p.dMuS = -2 * centred / s2;
        p.dSS = r - 3 * squares / s2;
        for (std::size_t i = 0; i < suspendedLogs.size(); ++i)
            addTail(p, suspendedLogs[i], mu, sigma, suspendedCounts[i]);
        if (truncated)
            addTail(p, logTruncation, mu, sigma, -total);
        // From σ-derivatives to s = ln σ: ∂²/∂s² = σ²∂²/∂σ² + σ∂/∂σ.
        p.dSS += p.dS;
        return p;
    };
    double mu = mean, logSigma = logSpread;
    Point p = at(mu, logSigma);
    for (int iteration = 0; iteration < 100; ++iteration) {
        if (!std::isfinite(p.value) || !(p.dMuMu < 0) || !(p.dMuMu * p.dSS - p.dMuS * p.dMuS > 0))
            return std::nullopt;
        const double determinant = p.dMuMu * p.dSS - p.dMuS * p.dMuS;
        double stepMu = -(p.dSS * p.dMu - p.dMuS * p.dS) / determinant;
        double stepS = -(p.dMuMu * p.dS - p.dMuS * p.dMu) / determinant;
        const bool settled = std::abs(stepMu) <= 1e-10 * std::max(1.0, std::abs(mu)) && std::abs(stepS) <= 1e-10;
        Point next;
        for (int halving = 0;; ++halving) {
            if (halving == 60)
                return std::nullopt;
            next = at(mu + stepMu, logSigma + stepS);
            if (std::isfinite(next.value) && next.value >= p.value - 1e-12 * std::abs(p.value))
                break;
            stepMu *= 0.5;
            stepS *= 0.5;
        }
        mu += stepMu;
        logSigma += stepS;
        p = next;
        if (settled)
            return LognormalFit{mu, std::exp(logSigma), p.value};
    }
    return std::nullopt;
}

} // namespace

std::optional<TruncatedWeibullFit> fitTruncatedWeibull(const LifeData &data)
{
    return fitTruncatedWeibull(talliedLives(data));
}

std::optional<TruncatedWeibullFit> fitTruncatedWeibull(const TalliedLives &data)
{
    if (!validData(data))
        return std::nullopt;
    const ConditionalWeibull model(data);

    // The grid's highest point; at an end of the grid there is no interior maximum. The profile is
    // strictly concave in β (every value lies above d′: split the sums into one pair x, d′ per value, each
    // of positive weight; a pair's own spread of ln under its weights exceeds −1/β², and the spread
    // between the pairs only adds), so along the grid it rises while its slope is positive and falls
    // after: the highest point is found by halving on the slope's sign, a few points instead of all.
    const double step = std::log(kHighestShape / kLowestShape) / (kShapeGridPoints - 1);
    std::array<std::optional<std::pair<double, double>>, kShapeGridPoints> seen; // value, slope
    const auto gridPoint = [&](int i) {
        if (!seen[size_t(i)]) {
            double value = 0, slope = 0;
            model.profile(kLowestShape * std::exp(step * i), value, slope);
            seen[size_t(i)] = std::pair{value, slope};
        }
        return *seen[size_t(i)];
    };
    const auto finite = [&](int i) { return std::isfinite(gridPoint(i).first) && std::isfinite(gridPoint(i).second); };
    constexpr int last = kShapeGridPoints - 1;
    int best = -1;
    bool halved = finite(0) && finite(last);
    if (halved) {
        if (!(gridPoint(0).second > 0)) {
            best = 0;
        } else if (gridPoint(last).second > 0) {
            best = last;
        } else {
            int rising = 0, falling = last; // the slope is positive at `rising`, not at `falling`
            while (halved && falling - rising > 1) {
                const int middle = (rising + falling) / 2;
                halved = finite(middle);
                (gridPoint(middle).second > 0 ? rising : falling) = middle;
            }
            best = gridPoint(falling).first > gridPoint(rising).first ? falling : rising;
        }
    }
    if (!halved) {
        // A value the sums could not hold: every point, and the highest finite one decides.
        double bestValue = -INFINITY;
        best = -1;
        for (int i = 0; i <= last; ++i) {
            const double value = gridPoint(i).first;
            if (std::isfinite(value) && value > bestValue) {
                bestValue = value;
                best = i;
            }
        }
    }
    if (best <= 0 || best >= kShapeGridPoints - 1)
        return std::nullopt;

    // The slope is positive left of the maximum and negative right of it. Newton steps on ln β while they
    // stay inside the bracket (a few suffice), halving it otherwise; the bracket shrinks either way.
    double low = std::log(kLowestShape) + step * (best - 1);
    double high = std::log(kLowestShape) + step * (best + 1);
    double value = 0, slope = 0, curvature = 0;
    // Found by halving, the slope is positive one grid step left of the highest point (concave profile).
    if (!halved)
        model.profile(std::exp(low), value, slope);
    const bool risingAtLow = halved || slope > 0;
    double at = std::log(kLowestShape) + step * best;
    for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
        const double beta = std::exp(at);
        model.profile(beta, value, slope, &curvature);
        if ((slope > 0) == risingAtLow)
            low = at;
        else
            high = at;
        // d(slope)/d ln β = β·slope′.
        const double newton = at - slope / (beta * curvature);
        const bool inside = std::isfinite(newton) && newton > low && newton < high;
        if (inside && std::abs(newton - at) <= 1e-13 * std::max(1.0, std::abs(at))) {
            low = high = newton;
            break;
        }
        at = inside ? newton : 0.5 * (low + high);
    }
    TruncatedWeibullFit result;
    const double beta = std::exp(0.5 * (low + high));
    result.fit.beta = beta;
    model.profile(beta, value, slope, nullptr, &result.fit.eta);
    result.logLikelihood = value;
    if (!std::isfinite(result.fit.eta) || !(result.fit.eta > 0) || !std::isfinite(value))
        return std::nullopt;
    const double logB10Factor = std::log(-std::log(0.9));
    result.b10Days = result.fit.eta * std::exp(logB10Factor / beta);

    // Observed information on (a, b) = (ln β, ln η) at the maximum, where ∂ℓ/∂β = 0 and Σq = r.
    const double logEta = std::log(result.fit.eta);
    const auto [q, vq, vvq] = model.centredSums(beta, logEta);
    const double r = model.lives();
    const double infoAA = beta * beta * (r / (beta * beta) + vvq);
    const double infoAB = -beta * (-r + q + beta * vq);
    const double infoBB = beta * beta * q;
    const double determinant = infoAA * infoBB - infoAB * infoAB;
    if (std::isfinite(determinant) && determinant > 0 && infoAA > 0) {
        const double varA = infoBB / determinant;
        const double varB = infoAA / determinant;
        const double covAB = -infoAB / determinant;
        result.covariance = LogCovariance{varA, varB, covAB};
        result.betaBounds = logBounds(beta, varA);
        result.etaBounds = logBounds(result.fit.eta, varB);
        // ln B10 = b + ln(−ln 0.9)·e^(−a): gradient (−ln(−ln 0.9)/β, 1).
        const double ga = -logB10Factor / beta;
        const double varB10 = ga * ga * varA + 2 * ga * covAB + varB;
        if (varB10 >= 0)
            result.b10Bounds = logBounds(result.b10Days, varB10);
    }
    return result;
}

double truncatedWeibullScale(const LifeData &data, double beta)
{
    return truncatedWeibullScale(talliedLives(data), beta);
}

double truncatedWeibullScale(const TalliedLives &data, double beta)
{
    if (!validData(data) || !(beta > 0))
        return NAN;
    return ConditionalWeibull(data).scaleAt(beta);
}

std::optional<ExponentialFit> fitTruncatedExponential(const LifeData &data)
{
    return fitTruncatedExponential(talliedLives(data));
}

std::optional<ExponentialFit> fitTruncatedExponential(const TalliedLives &data)
{
    if (!validData(data))
        return std::nullopt;
    double exposure = 0;
    for (const LifeTally *tally : {&data.lives, &data.suspensions}) {
        for (std::size_t i = 0; i < tally->values.size(); ++i)
            exposure += tally->counts[i] * (tally->values[i] - data.truncation);
    }
    const double r = data.lives.size;
    ExponentialFit fit;
    fit.eta = exposure / r;
    fit.logLikelihood = -r * std::log(fit.eta) - r;
    return fit;
}

double shapeOnePValue(double weibullLogLikelihood, double exponentialLogLikelihood)
{
    const double statistic = std::max(0.0, 2 * (weibullLogLikelihood - exponentialLogLikelihood));
    return std::erfc(std::sqrt(statistic / 2));
}

std::optional<LognormalFit> fitTruncatedLognormal(const LifeData &data)
{
    return fitTruncatedLognormal(talliedLives(data));
}

std::optional<LognormalFit> fitTruncatedLognormal(const TalliedLives &data)
{
    if (!validData(data))
        return std::nullopt;
    // The lives enter through Σ ln t and Σ (ln t)² alone; only the suspensions need the normal tail each.
    const LifeTally &suspended = data.suspensions;
    std::vector<double> suspendedLogs(suspended.values.size());
    for (std::size_t i = 0; i < suspended.values.size(); ++i)
        suspendedLogs[i] = std::log(suspended.values[i]);
    double logSum = 0, logSquareSum = 0;
    for (std::size_t i = 0; i < data.lives.values.size(); ++i) {
        const double y = std::log(data.lives.values[i]);
        logSum += data.lives.counts[i] * y;
        logSquareSum += data.lives.counts[i] * y * y;
    }
    const double r = data.lives.size;
    const double total = data.lives.size + data.suspensions.size;
    const bool truncated = data.truncation > 0;
    const double logTruncation = truncated ? std::log(data.truncation) : 0;
    const auto negativeLogLikelihood = [&](double mu, double logSigma) {
        const double sigma = std::exp(logSigma);
        // Σ (ln t − μ)² = Σ(ln t)² − 2μ·Σ ln t + r·μ².
        const double squares = logSquareSum - 2 * mu * logSum + r * mu * mu;
        double sum = -logSum - r * logSigma - 0.5 * r * std::log(2 * M_PI) - 0.5 * squares / (sigma * sigma);
        for (std::size_t i = 0; i < suspendedLogs.size(); ++i)
            sum += suspended.counts[i] * logUpperNormalTail((suspendedLogs[i] - mu) / sigma);
        if (truncated)
            sum -= total * logUpperNormalTail((logTruncation - mu) / sigma);
        return std::isfinite(sum) ? -sum : INFINITY;
    };

    const double mean = logSum / r;
    double spread = std::sqrt(std::max(0.0, logSquareSum / r - mean * mean));
    if (!(spread > 0))
        spread = 1;

    // Newton's method on (μ, ln σ) with the likelihood's own first and second derivatives: a handful of
    // steps where the simplex below takes a hundred or more evaluations. Each step must raise the
    // likelihood (halved until it does) from a point where the curvature is that of a maximum; where it
    // is not, or the steps do not settle, the simplex decides as before.
    if (const std::optional<LognormalFit> fit = lognormalByNewton(mean, std::log(spread), logSum, logSquareSum, r,
                                                                  total, suspendedLogs, suspended.counts,
                                                                  truncated, logTruncation))
        return fit;

    // Nelder–Mead on (μ, ln σ): a simplex of three points, reflected, expanded, contracted or shrunk
    // until its values agree.
    std::array<std::array<double, 2>, 3> simplex = {{{mean, std::log(spread)},
                                                     {mean + spread, std::log(spread)},
                                                     {mean, std::log(spread) + 0.5}}};
    std::array<double, 3> values{};
    for (int i = 0; i < 3; ++i)
        values[size_t(i)] = negativeLogLikelihood(simplex[size_t(i)][0], simplex[size_t(i)][1]);
    for (int iteration = 0; iteration < 2000; ++iteration) {
        std::array<int, 3> order = {0, 1, 2};
        std::sort(order.begin(), order.end(), [&](int a, int b) { return values[size_t(a)] < values[size_t(b)]; });
        const auto &bestPoint = simplex[size_t(order[0])];
        const double bestValue = values[size_t(order[0])];
        const double worstValue = values[size_t(order[2])];
        const double size = std::max(std::abs(simplex[size_t(order[2])][0] - bestPoint[0]) +
                                         std::abs(simplex[size_t(order[2])][1] - bestPoint[1]),
                                     std::abs(simplex[size_t(order[1])][0] - bestPoint[0]) +
                                         std::abs(simplex[size_t(order[1])][1] - bestPoint[1]));
        if (std::abs(worstValue - bestValue) <= 1e-12 * (1 + std::abs(bestValue)) && size < 1e-9)
            break;
        const auto &worst = simplex[size_t(order[2])];
        const auto &middle = simplex[size_t(order[1])];
        const std::array<double, 2> centre = {0.5 * (bestPoint[0] + middle[0]), 0.5 * (bestPoint[1] + middle[1])};
        const auto along = [&](double t) {
            return std::array<double, 2>{centre[0] + t * (worst[0] - centre[0]), centre[1] + t * (worst[1] - centre[1])};
        };
        const std::array<double, 2> reflected = along(-1);
        const double reflectedValue = negativeLogLikelihood(reflected[0], reflected[1]);
        if (reflectedValue < bestValue) {
            const std::array<double, 2> expanded = along(-2);
            const double expandedValue = negativeLogLikelihood(expanded[0], expanded[1]);
            const bool expand = expandedValue < reflectedValue;
            simplex[size_t(order[2])] = expand ? expanded : reflected;
            values[size_t(order[2])] = expand ? expandedValue : reflectedValue;
        } else if (reflectedValue < values[size_t(order[1])]) {
            simplex[size_t(order[2])] = reflected;
            values[size_t(order[2])] = reflectedValue;
        } else {
            const bool outside = reflectedValue < worstValue;
            const std::array<double, 2> contracted = along(outside ? -0.5 : 0.5);
            const double contractedValue = negativeLogLikelihood(contracted[0], contracted[1]);
            if (contractedValue < std::min(worstValue, outside ? reflectedValue : worstValue)) {
                simplex[size_t(order[2])] = contracted;
                values[size_t(order[2])] = contractedValue;
            } else {
                for (int k : {order[1], order[2]}) {
                    auto &point = simplex[size_t(k)];
                    point = {0.5 * (point[0] + bestPoint[0]), 0.5 * (point[1] + bestPoint[1])};
                    values[size_t(k)] = negativeLogLikelihood(point[0], point[1]);
                }
            }
        }
    }
    const int bestIndex = int(std::min_element(values.begin(), values.end()) - values.begin());
    if (!std::isfinite(values[size_t(bestIndex)]))
        return std::nullopt;
    return LognormalFit{simplex[size_t(bestIndex)][0], std::exp(simplex[size_t(bestIndex)][1]),
                        -values[size_t(bestIndex)]};
}

std::optional<WeibullFit> fitTruncatedRegression(const LifeData &data)
{
    return fitTruncatedRegression(talliedLives(data));
}

std::optional<WeibullFit> fitTruncatedRegression(const TalliedLives &data)
{
    if (!validData(data) || data.lives.size < 2)
        return std::nullopt;
    if (data.lives.values.size() == 1)
        return std::nullopt; // all lives equal: no line has a finite slope
    // Johnson's adjusted ranks and Benard's F, as medianRankPoints gives them: a failure ranks before a
    // suspension of the same time, and between two suspensions the ranks rise by equal steps, so each
    // run of equal lives takes its steps at once. The times do not change between rounds; only the
    // ranks' F is read anew.
    const LifeTally &lives = data.lives, &suspended = data.suspensions;
    const double n = lives.size + suspended.size;
    double meanX = 0;
    for (std::size_t g = 0; g < lives.values.size(); ++g)
        meanX += lives.counts[g] * std::log(lives.values[g]);
    meanX /= lives.size;
    // A round reads each F anew, 1 − F = R(d′)(1 − F_rank): y = ln(−ln(1 − F)) = ln(−L − ln(1 − F_rank)).
    // The sums over the lives come from series set up once (RankLogSums), not a logarithm per life
    // and round.
    RankLogSums sums;
    std::vector<double> run; // −ln(1 − F_rank) of a run's lives
    double rank = 0, before = 0; // lives and suspensions before the run
    for (std::size_t g = 0, k = 0; g < lives.values.size(); ++g) {
        for (; k < suspended.values.size() && suspended.values[k] < lives.values[g]; ++k)
            before += suspended.counts[k];
        const double step = (n + 1 - rank) / (1 + n - before);
        run.resize(std::size_t(lives.counts[g]));
        // The run's first life exactly, each next one from the last: with 1 − F = (n + 0.7 − rank)/(n + 0.4)
        // the step between two is −ln(1 − u), u = step/(n + 0.7 − rank), by its series where u is small.
        run[0] = -std::log1p(-(rank + step - 0.3) / (n + 0.4));
        for (std::size_t j = 1; j < run.size(); ++j) {
            const double u = step / (n + 0.7 - rank - double(j) * step);
            run[j] = run[j - 1] + (u < 1.0 / 1024 ? u * (1 + u * (1.0 / 2 + u * (1.0 / 3 + u * (1.0 / 4 + u * (1.0 / 5 + u / 6)))))
                                                  : -std::log1p(-u));
        }
        sums.addRun(run.data(), run.size(), std::log(lives.values[g]) - meanX);
        rank += lives.counts[g] * step;
        before += lives.counts[g];
    }
    // One round: the line through the ranks read with R(d′) = e^L.
    const auto lineAt = [&](double logSurviving) -> std::optional<WeibullFit> {
        const RankLogSums::Sums at = sums.at(-logSurviving);
        const double meanY = at.y / lives.size;
        const double sxy = at.xy;
        const double syy = at.yy - lives.size * meanY * meanY;
        if (!(syy > 0) || !(sxy > 0))
            return std::nullopt;
        const double slope = sxy / syy;
        const WeibullFit fit{1 / slope, std::exp(meanX - slope * meanY)};
        if (!std::isfinite(fit.beta) || !std::isfinite(fit.eta))
            return std::nullopt;
        return fit;
    };
    // ln R(d′) of a line, the next round's L.
    const auto logSurvivingOf = [&](const WeibullFit &fit) { return std::log(weibullReliability(fit, data.truncation)); };
    // Settled: a round changes neither figure by a part in a million. The leaps below go on to where a
    // round changes them by less than a part in 10^10 (a round or two more), which then stands.
    const auto within = [](const WeibullFit &fit, const WeibullFit &before, double part) {
        return std::abs(fit.beta - before.beta) <= part * fit.beta && std::abs(fit.eta - before.eta) <= part * fit.eta;
    };
    std::optional<WeibullFit> settled;
    const auto done = [&](const WeibullFit &fit, const WeibullFit &before) {
        if (!settled && within(fit, before, 1e-6))
            settled = fit;
        return within(fit, before, 1e-10);
    };
    // The rounds L → L′ converge linearly (about 0.7 a round); Steffensen's step through every two rounds
    // goes straight to where they lead, so a few rounds reach what tens did, and closer.
    const auto leaping = [&]() -> std::optional<WeibullFit> {
        double logSurviving = 0; // R(d′) = 1, none removed before the first round
        std::optional<WeibullFit> previous;
        for (int round = 0; round < kRegressionRounds;) {
            const std::optional<WeibullFit> first = lineAt(logSurviving);
            ++round;
            if (!first)
                return std::nullopt;
            if (previous && done(*first, *previous))
                return first;
            const double once = logSurvivingOf(*first);
            const std::optional<WeibullFit> second = lineAt(once);
            ++round;
            if (!second)
                return std::nullopt;
            if (done(*second, *first))
                return second;
            previous = second;
            const double twice = logSurvivingOf(*second);
            const double bend = twice - 2 * once + logSurviving;
            const double leap = logSurviving - (once - logSurviving) * (once - logSurviving) / bend;
            logSurviving = std::isfinite(leap) && bend != 0 && leap <= 0 ? leap : twice;
        }
        return settled;
    };
    // Where the leaps do not settle (a slow or awkward approach), the plain rounds decide as they always have.
    const auto plainRounds = [&]() -> std::optional<WeibullFit> {
        double logSurviving = 0;
        std::optional<WeibullFit> previous;
        for (int round = 0; round < kRegressionRounds; ++round) {
            const std::optional<WeibullFit> fit = lineAt(logSurviving);
            if (!fit)
                return std::nullopt;
            if (previous && within(*fit, *previous, 1e-6))
                return fit;
            previous = fit;
            logSurviving = logSurvivingOf(*fit);
        }
        return std::nullopt;
    };
    if (const std::optional<WeibullFit> fit = leaping())
        return fit;
    return plainRounds();
}

std::vector<MedianRankPoint> conditionalRankPoints(const LifeData &data, const WeibullFit &fit)
{
    std::vector<MedianRankPoint> points = medianRankPoints(data.lives, data.suspensions);
    const double survivingTruncation = weibullReliability(fit, data.truncation);
    for (MedianRankPoint &point : points)
        point.unreliability = 1 - survivingTruncation * (1 - point.unreliability);
    return points;
}

} // namespace quorin::reliability
