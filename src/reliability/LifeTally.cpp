/*
 * Turns life values into ascending distinct values with their counts. DayCounter counts whole days
 * in an array indexed by day. Only when some value is not a whole day in range does it fall back
 * to sorting every value together.
 */
#include "reliability/LifeTally.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorin::reliability {

namespace {

void append(LifeTally &tally, double value, double count)
{
    tally.values.push_back(value);
    tally.counts.push_back(count);
    tally.size += count;
}

// Any values: sorted, equal ones counted; what is not a number after the rest, each on its own.
LifeTally sortedTally(std::vector<double> sorted)
{
    LifeTally tally;
    // Values that are not numbers go to the end before sorting, since comparisons with them would
    // break the ordering that std::sort needs.
    const auto numbers = std::partition(sorted.begin(), sorted.end(), [](double v) { return !std::isnan(v); });
    std::sort(sorted.begin(), numbers);
    for (auto i = sorted.begin(); i != numbers;) {
        const auto j = std::find_if(i, numbers, [&](double v) { return v != *i; });
        // A run of equal values becomes one entry: sorted {3, 3, 5} gives 3 twice and 5 once.
        append(tally, *i, double(j - i));
        i = j;
    }
    for (auto i = numbers; i != sorted.end(); ++i)
        append(tally, *i, 1);
    return tally;
}

} // namespace

std::vector<double> LifeTally::expanded() const
{
    std::vector<double> all;
    // The size is a sum of whole counts, so it converts exactly to the number of expanded values.
    all.reserve(std::size_t(size));
    for (std::size_t i = 0; i < values.size(); ++i)
        all.insert(all.end(), std::size_t(counts[i]), values[i]);
    return all;
}

void DayCounter::grow(std::size_t day)
{
    // Grows to at least double the current size for amortised appends: an empty counter given day
    // 5 grows to 6 slots, and day 6 then grows it to 12.
    m_seen.resize(std::max(day + 1, 2 * m_seen.size()), 0);
}

LifeTally DayCounter::tally() const
{
    if (!m_others.empty()) {
        // With other values present, the counted days are put back as often as they were seen, so
        // the one sort keeps the whole tally ascending.
        std::vector<double> all = m_others;
        for (std::size_t d = 0; d < m_seen.size(); ++d)
            all.insert(all.end(), m_seen[d], double(d));
        return sortedTally(std::move(all));
    }
    LifeTally tally;
    for (std::size_t d = 0; d < m_seen.size(); ++d) {
        // Days never seen stay zero in the array and get no entry.
        if (m_seen[d])
            append(tally, double(d), double(m_seen[d]));
    }
    return tally;
}

LifeTally tallyOf(const std::vector<double> &values)
{
    DayCounter counter;
    for (double v : values)
        counter.add(v);
    return counter.tally();
}

} // namespace quorin::reliability
