#include "inspection/FaultTypeFit.h"

namespace quorin::inspection {

std::optional<reliability::WeibullFit> faultTypeFit(const std::vector<double> &completeDays,
                                                    const std::vector<double> &suspensionDays)
{
    if (completeDays.size() < kMinIntervalsForFit)
        return std::nullopt;
    if (completeDays.size() >= kMinIntervalsForLikelihood)
        return reliability::fitWeibullMle(completeDays, suspensionDays);
    return reliability::fitWeibullRegression(completeDays, suspensionDays);
}

} // namespace quorin::inspection
