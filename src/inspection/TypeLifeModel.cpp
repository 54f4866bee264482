#include "inspection/TypeLifeModel.h"

#include "inspection/FaultTypeFit.h"
#include "reliability/AgeReplacement.h"
#include "reliability/ReliabilityFigures.h"

#include <cmath>

namespace quorin::inspection {

double TypeLifeModel::meanLifeDays() const
{
    if (!fit || !(fit->beta > 0) || !(fit->eta > 0))
        return 0;
    return fit->eta * std::tgamma(1 + 1 / fit->beta);
}

TypeLifeModel typeLifeModel(const std::vector<double> &completeDays, const std::vector<double> &suspensionDays,
                            double costRatio)
{
    TypeLifeModel model;
    model.fit = faultTypeFit(completeDays, suspensionDays);
    if (!model.fit || !std::isfinite(model.fit->beta) || !std::isfinite(model.fit->eta) || !(model.fit->eta > 0)) {
        model.fit.reset();
        return model;
    }
    const reliability::FailurePattern pattern = reliability::patternOfShape(model.fit->beta);
    model.wearOut = pattern == reliability::FailurePattern::WearOut || pattern == reliability::FailurePattern::RapidWearOut;
    if (model.wearOut) {
        if (const std::optional<reliability::AgeReplacementCycle> cycle = reliability::optimalAgeReplacement(*model.fit, 1, costRatio))
            model.recommendedCycleDays = cycle->days;
    }
    return model;
}

double conditionalFailureChance(const reliability::WeibullFit &fit, double ageDays, double horizonDays)
{
    if (!(fit.beta > 0) || !(fit.eta > 0) || !(horizonDays > 0))
        return 0;
    const double age = std::max(0.0, ageDays);
    // R(a + h)/R(a) = exp(−[(a + h)^β − a^β]/η^β)
    const double exponent = std::pow((age + horizonDays) / fit.eta, fit.beta) - std::pow(age / fit.eta, fit.beta);
    return -std::expm1(-exponent);
}

} // namespace quorin::inspection
