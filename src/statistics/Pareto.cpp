#include "statistics/Pareto.h"

#include <algorithm>
#include <cmath>

namespace quorin::statistics {

QList<ParetoRow> paretoFigures(QList<TypeCount> types)
{
    types.removeIf([](const TypeCount &t) { return t.count <= 0; });
    // Hours compare as shown (to the micro-hour), as the rankings do, so binary noise never orders two types.
    const auto shown = [](double hours) { return std::round(hours * 1e6); };
    std::stable_sort(types.begin(), types.end(), [&](const TypeCount &a, const TypeCount &b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (shown(a.hours) != shown(b.hours))
            return shown(a.hours) > shown(b.hours);
        return a.type.compare(b.type, Qt::CaseInsensitive) < 0;
    });
    // Wide sums: counts come from user-entered records, and the cut is compared exactly.
    __int128 total = 0;
    for (const TypeCount &t : types)
        total += t.count;
    QList<ParetoRow> rows;
    if (total == 0)
        return rows;
    rows.reserve(types.size());
    __int128 running = 0;
    bool cutReached = false;
    qint64 lastVitalCount = -1;
    for (qsizetype i = 0; i < types.size(); ++i) {
        const TypeCount &t = types[i];
        ParetoRow row;
        row.rank = (i > 0 && t.count == types[i - 1].count) ? rows.back().rank : int(i + 1);
        row.type = t.type;
        row.count = t.count;
        row.hours = t.hours;
        running += t.count;
        row.percent = 100.0 * double(t.count) / double(total);
        // From the integer running sum: the last row is exactly 100, never 99.99999.
        row.cumulativePercent = 100.0 * double(running) / double(total);
        if (!cutReached) {
            row.vitalFew = true;
            lastVitalCount = t.count;
            // Compared in integers: 4 of 5 is exactly the cut.
            cutReached = running * 100 >= __int128(kParetoCutPercent) * total;
        } else {
            row.vitalFew = t.count == lastVitalCount;
        }
        rows << row;
    }
    return rows;
}

QStringList vitalFewTypes(const QList<ParetoRow> &rows)
{
    QStringList names;
    for (const ParetoRow &row : rows) {
        if (row.vitalFew)
            names << row.type;
    }
    return names;
}

} // namespace quorin::statistics
