#pragma once

#include "reliability/WeibullFit.h"

#include <optional>
#include <vector>

namespace quorin::inspection {

// The fit the reliability analysis shows for a fault type (its thresholds), from the complete
// intervals and suspensions of all the type's pairs: none below kMinimumIntervalsToFit complete
// intervals, maximum likelihood from kMinimumIntervalsForLikelihood on, median-rank regression
// between. Only the fit: the due list needs none of the analysis's other figures.
std::optional<reliability::WeibullFit> faultTypeFit(const std::vector<double> &completeDays,
                                                    const std::vector<double> &suspensionDays);

} // namespace quorin::inspection
