#include "reliability/LifeTally.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorin::reliability {

namespace {

// Whole days from 0 to this are counted (a period of years); anything else is sorted.
constexpr double kMostCountedDays = 1 << 16;

void append(LifeTally &tally, double value, double count)
{
    tally.values.push_back(value);
    tally.counts.push_back(count);
    tally.size += count;
}

} // namespace

std::vector<double> LifeTally::expanded() const
{
    std::vector<double> all;
    all.reserve(std::size_t(size));
    for (std::size_t i = 0; i < values.size(); ++i)
        all.insert(all.end(), std::size_t(counts[i]), values[i]);
    return all;
}

LifeTally tallyOf(const std::vector<double> &values)
{
    LifeTally tally;
    if (values.empty())
        return tally;
    std::vector<std::uint32_t> seen; // by day
    bool wholeDays = true;
    for (double v : values) {
        // A whole number of days survives the round trip through an integer.
        wholeDays = v >= 0 && v <= kMostCountedDays && v == double(std::int64_t(v));
        if (!wholeDays)
            break;
        const std::size_t day = std::size_t(v);
        if (day >= seen.size())
            seen.resize(std::max(day + 1, 2 * seen.size()), 0);
        ++seen[day];
    }
    if (wholeDays) {
        for (std::size_t d = 0; d < seen.size(); ++d) {
            if (seen[d])
                append(tally, double(d), double(seen[d]));
        }
        return tally;
    }
    std::vector<double> sorted(values);
    const auto numbers = std::partition(sorted.begin(), sorted.end(), [](double v) { return !std::isnan(v); });
    std::sort(sorted.begin(), numbers);
    for (auto i = sorted.begin(); i != numbers;) {
        const auto j = std::find_if(i, numbers, [&](double v) { return v != *i; });
        append(tally, *i, double(j - i));
        i = j;
    }
    for (auto i = numbers; i != sorted.end(); ++i)
        append(tally, *i, 1);
    return tally;
}

} // namespace quorin::reliability
