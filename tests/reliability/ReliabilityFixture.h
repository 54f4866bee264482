#pragma once

#include "CycleFixture.h"

#include <vector>

namespace quorin::test {

// The cycle fixture plus 齿轮断齿, a fault type that clearly wears out (gaps of 20–45 days all year):
// A-1 from 2024-01-05 with gaps kGearGapsA (and a repeat one day after the second failure, so the
// life after it is a day shorter), B-2 from 2024-02-01 with gaps kGearGapsB. Over 2024 with interval 3:
// 21 lives, suspensions Dec 31 − Dec 23 = 8 and Dec 31 − Dec 19 = 12 (B-2).
// With the defaults over 2024 the result is 1 齿轮断齿, 2 电机过热, 3 液压泄漏, 4 轴承磨损.
inline const std::vector<int> kGearGapsA = {20, 35, 28, 41, 30, 25, 38, 33, 27, 45, 31};
inline const std::vector<int> kGearGapsB = {40, 22, 36, 30, 34, 29, 38, 31, 27, 35};
inline const std::vector<double> kGearSuspensions = {8, 12};
inline const QString kGearFault = QStringLiteral("齿轮断齿");

void addReliabilityFixture(TestDatabase &database);

} // namespace quorin::test
