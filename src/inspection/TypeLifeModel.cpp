/*
 * Turns the lives and suspensions of one fault type into a TypeLifeModel through the reliability
 * analysis's plan figures. Both typeLifeModel overloads build the same settings and share modelOf,
 * so they differ only in how the lives arrive.
 */
#include "inspection/TypeLifeModel.h"

#include "reliability/ReliabilityFigures.h"

#include <algorithm>
#include <cmath>

namespace quorin::inspection {

double TypeLifeModel::meanLifeDays() const
{
    // The negated comparisons also reject NaN parameters, which gives 0 instead of a meaningless
    // mean.
    if (!fit || !(fit->beta > 0) || !(fit->eta > 0))
        return 0;
    // Example: beta 1 and eta 100 give 100·Γ(2) = 100 days.
    return fit->eta * std::tgamma(1 + 1 / fit->beta);
}

namespace {

TypeLifeModel modelOf(const reliability::ReliabilityFigures &figures)
{
    TypeLifeModel model;
    model.fit = figures.fit;
    model.wearOut = reliability::isWearOut(figures.pattern);
    model.recommendedCycleDays = figures.recommendedDays();
    return model;
}

reliability::ReliabilitySettings settingsOf(double minIntervalDays, double costRatio)
{
    reliability::ReliabilitySettings settings;
    settings.costRatio = costRatio;
    settings.minimumIntervalDays = minIntervalDays;
    return settings;
}

} // namespace

TypeLifeModel typeLifeModel(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                            double minIntervalDays, double costRatio)
{
    return modelOf(reliability::computePlanFigures(completeDays, suspensionDays, settingsOf(minIntervalDays, costRatio)));
}

TypeLifeModel typeLifeModel(const reliability::LifeTally &completeDays, const reliability::LifeTally &suspensionDays,
                            double minIntervalDays, double costRatio)
{
    // The tallied lives carry the truncation point derived from minIntervalDays, so the fit is
    // truncated like the vector overload's.
    return modelOf(reliability::computePlanFigures(
        reliability::TalliedLives{completeDays, suspensionDays, reliability::truncationPoint(minIntervalDays)},
        settingsOf(minIntervalDays, costRatio)));
}

double conditionalFailureChance(const reliability::WeibullFit &fit, double ageDays, double horizonDays)
{
    if (!(fit.beta > 0) || !(fit.eta > 0) || !(horizonDays > 0))
        return 0;
    // A negative age is treated as a new unit.
    const double age = std::max(0.0, ageDays);
    // R(a + h)/R(a) = exp(−[(a + h)^β − a^β]/η^β)
    const double exponent = std::pow((age + horizonDays) / fit.eta, fit.beta) - std::pow(age / fit.eta, fit.beta);
    // -expm1(-x) equals 1 − exp(−x) but keeps precision when x is tiny. Example: beta 1, eta 100
    // and horizon 10 give x = 0.1 and about 0.095 at any age.
    return -std::expm1(-exponent);
}

} // namespace quorin::inspection
