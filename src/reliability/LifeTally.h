#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorin::reliability {

// Lives in whole days repeat a lot: each distinct value once, ascending, with how many share it. Its
// size is bounded by the days of the period, not by the number of records.
struct LifeTally {
    LifeTally() = default; // not from a list of values: tallyOf makes one
    std::vector<double> values;
    std::vector<double> counts;
    double size = 0; // Σ counts

    bool empty() const { return values.empty(); }
    // Every value as often as it was seen, ascending.
    std::vector<double> expanded() const;
    bool operator==(const LifeTally &other) const = default;
};

// Lives counted as they come, for a reader that keeps no list of them: tally() is what tallyOf gives
// for the same values. Whole days are counted by day; any other value is kept as it is.
class DayCounter {
public:
    // Inline: a reader adds a life per record.
    void add(double days)
    {
        m_size += 1;
        // A whole number of days survives the round trip through an integer.
        if (days >= 0 && days <= kMostCountedDays && days == double(std::int64_t(days))) {
            const std::size_t day = std::size_t(days);
            if (day >= m_seen.size())
                grow(day);
            ++m_seen[day];
        } else {
            m_others.push_back(days);
        }
    }
    LifeTally tally() const;
    double size() const { return m_size; }

    // Whole days from 0 to this are counted (a period of years); anything else is kept as it is.
    static constexpr double kMostCountedDays = 1 << 16;

private:
    void grow(std::size_t day);

    std::vector<std::uint32_t> m_seen; // by whole day
    std::vector<double> m_others;
    double m_size = 0;
};

// The tally of any values: whole days (0 to 65 536) by counting (no sort), others sorted. A value that is not a number
// is kept, after the others, for the fits to refuse.
LifeTally tallyOf(const std::vector<double> &values);

} // namespace quorin::reliability
