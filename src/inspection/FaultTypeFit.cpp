/*
 * Chooses how a fault type's Weibull fit is estimated from the count of complete intervals alone;
 * the suspensions are passed to whichever fitter is chosen but count toward neither threshold.
 */
#include "inspection/FaultTypeFit.h"

#include "reliability/ReliabilityFigures.h"

namespace quorin::inspection {

std::optional<reliability::WeibullFit> faultTypeFit(const std::vector<double> &completeDays,
                                                    const std::vector<double> &suspensionDays)
{
    const auto intervals = qsizetype(completeDays.size());
    if (intervals < reliability::kMinimumIntervalsToFit)
        return std::nullopt;
    if (intervals >= reliability::kMinimumIntervalsForLikelihood)
        return reliability::fitWeibullMle(completeDays, suspensionDays);
    return reliability::fitWeibullRegression(completeDays, suspensionDays);
}

} // namespace quorin::inspection
