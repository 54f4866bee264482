#pragma once

#include "reliability/WeibullFit.h"

#include <optional>
#include <vector>

namespace quorin::inspection {

// The fit the reliability analysis shows for a fault type, from the complete intervals and the
// suspensions of all its pairs: nothing below 5 complete intervals; maximum likelihood from 10 on,
// median-rank regression below that.
inline constexpr std::size_t kMinIntervalsForFit = 5;
inline constexpr std::size_t kMinIntervalsForLikelihood = 10;

std::optional<reliability::WeibullFit> faultTypeFit(const std::vector<double> &completeDays,
                                                    const std::vector<double> &suspensionDays);

} // namespace quorin::inspection
