#pragma once

#include "support/TestDatabase.h"

#include <QDate>
#include <QStringList>

namespace quorin::test {

// A small plant whose cycle analysis is worked out by hand; the analysis tests, the CLI tests and
// the window tests all run against it.
//
// Equipment (list order): A-1, B-2. Fault types (list order): 电机过热, 皮带断裂, 液压泄漏, 轴承磨损.
// 轴承磨损 is the worked example: A-1 on Jan 1 (2 h), 2 (1 h), 10 (3 h), 20 (4 h); B-2 on Jan 5
// (5 h), 15 (6 h) of 2024. With interval 3 and T 14 it gives 9天, 3小时, 8天, 10天, 4, 0T, X.
// 电机过热: A-1 on 2024-02-01 (1.5 h) and 2024-03-02 (2.5 h): 30天, 2小时, 30天, 30天, 2, 2T, V.
// 液压泄漏: one record (B-2, 2024-04-01): no row. 皮带断裂: no record: no row.
// With the defaults over 2024 the result is 1 电机过热, 2 轴承磨损.
void addCycleFixture(TestDatabase &database);

// A seeded plant for comparing ways of reading the fault log (the same result whichever way): 800
// records from mid-2023 to mid-2025 with fault types and equipment numbers typed in two letter cases
// ("Leak"/"LEAK", "m-02"/"M-02"), a name with a quote, same-day repeats, hours with halves (the rounded
// stoppage total depends on the order), a fault type nobody chooses and one with records only before
// 2024. `equipment` and `faultTypes` hold every name as first typed, in no particular order.
struct VariedPlant {
    QStringList equipment;
    QStringList faultTypes;
};
VariedPlant addVariedPlant(TestDatabase &database);

inline QDate fixtureStart() { return QDate(2024, 1, 1); }
inline QDate fixtureEnd() { return QDate(2024, 12, 31); }

} // namespace quorin::test
