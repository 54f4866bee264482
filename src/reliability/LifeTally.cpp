#include "reliability/LifeTally.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorin::reliability {

namespace {

// Counting pays while the span of days is that of a period of years, or not much more than the values.
constexpr double kMostCountingSpan = 1 << 16;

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
    double lowest = INFINITY, highest = -INFINITY;
    bool wholeDays = true;
    for (double v : values) {
        // A whole number of days within the counted span survives the round trip through an integer.
        wholeDays = wholeDays && std::abs(v) < 1e15 && v == double(std::int64_t(v));
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    if (wholeDays && highest - lowest < std::max(kMostCountingSpan, 4.0 * double(values.size()))) {
        std::vector<std::uint32_t> seen(std::size_t(highest - lowest) + 1, 0);
        for (double v : values)
            ++seen[std::size_t(v - lowest)];
        for (std::size_t d = 0; d < seen.size(); ++d) {
            if (seen[d])
                append(tally, lowest + double(d), double(seen[d]));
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
