#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorin::statistics {

// The share of all occurrences that the vital few together reach.
inline constexpr double kParetoCutPercent = 80.0;

// One fault type's occurrences in a period, as the ranking queries give them.
struct TypeCount {
    QString type;
    double hours = 0;
    qint64 count = 0;
};

// One bar of a Pareto chart.
struct ParetoRow {
    int rank = 0;                   // by count; equal counts share a rank (1, 2, 2, 4)
    QString type;
    qint64 count = 0;
    double hours = 0;
    double percent = 0;             // this type's share of all occurrences, 0–100
    double cumulativePercent = 0;   // this row and every row before it, 0–100
    bool vitalFew = false;          // among the types that make up the first 80%
};

// Ranks the types by count (most first; equal counts by hours, then by name) with their cumulative
// share of the total count. The vital few are the types up to and including the one whose
// cumulative share reaches 80%, and every type tied in count with the last of them: a tie is never
// split between the vital few and the rest. Types with no occurrences are left out; an empty list
// (or all counts 0) gives no rows.
QList<ParetoRow> paretoFigures(QList<TypeCount> types);

// The names of the vital few, in rank order.
QStringList vitalFewTypes(const QList<ParetoRow> &rows);

} // namespace quorin::statistics
