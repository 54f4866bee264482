#pragma once

#include <QDate>

#include <vector>

namespace quorin::reliability {

// One fault record of one equipment and one fault type.
struct FaultRecord {
    QDate date;
    double hours = 0; // 故障时间
};

// The minimum interval d the lives are built with: a day at least, since records of one day are one failure.
double effectiveMinimumInterval(double minIntervalDays);
// The truncation point of the fits, d′ = d − 0.5: a gap of g whole days stands for a life between
// g − 1 and g + 1 days, so the lives the repeat rule lets through are those above d − 0.5.
double truncationPoint(double minIntervalDays);

// The failures of one equipment and failure mode, told from its records and the renewals by work,
// and the lives between them. The one way lives are built: the reliability analysis and the due list
// both read them from here.
struct FailureSeries {
    std::vector<QDate> failureDates;       // each failure's first record, in date order
    std::vector<double> completeDays;      // a life's start to the next failure's first record
    std::vector<double> suspensionDays;    // lives cut short: by a renewal, and by the end of the observation
    QDate lastRenewal;                     // start of the running life (上次更新); invalid when none is known
    double downtimeHours = 0;              // 故障时间 of every record, repeats included
    qint64 recordCount = 0;

    qint64 failureCount() const { return qint64(failureDates.size()); }
    // Days the running life has lasted by `today`; 0 when no life is known.
    double ageDays(const QDate &today) const { return lastRenewal.isValid() ? double(lastRenewal.daysTo(today)) : 0; }
};

// With d = effectiveMinimumInterval(minIntervalDays), a record less than d days after the record just
// before it is a repeat of the same failure: the life that follows starts at the last repeat (the
// repair that held), and work done between a failure's records was its repair. A renewal (预防更换 or
// 修复 from the work records) ends the running life as a suspension at its date and starts a new one;
// a renewal before the first failure starts the first known life. `knownLifeStart`, when valid, is a
// date from which a life is known to run before any record or renewal (a machine observed without a
// failure of the type). The last life runs to `end` as a suspension.
// Every life and suspension kept is at least d days: a shorter one (a renewal a day before a failure,
// a record just before the end) says nothing the fits, truncated at d − 0.5, can use.
// `records` and `renewals` in date order (same date by 序号); those after `end` are ignored.
FailureSeries buildFailureSeries(const std::vector<FaultRecord> &records, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals = {}, const QDate &knownLifeStart = {});
// The same from the records' dates alone (no downtime).
FailureSeries buildFailureSeries(const std::vector<QDate> &recordDates, double minIntervalDays, const QDate &end,
                                 const std::vector<QDate> &renewals = {}, const QDate &knownLifeStart = {});

// The same rules, one record at a time, for a reader that walks many pairs' records interleaved in
// date order and keeps none of them: buildFailureSeries is a loop over it. What the records say goes to
// a sink as it is known: sink.failure(date) for each failure's first record, sink.completeLife(days)
// and sink.suspension(days) for each life kept. `renewals` (in date order) must outlive the stepper.
class LifeStepper {
public:
    LifeStepper(double minIntervalDays, const QDate &end, const QDate *renewals = nullptr,
                const QDate *renewalsEnd = nullptr, const QDate &knownLifeStart = {})
        : m_minimum(effectiveMinimumInterval(minIntervalDays)), m_end(end), m_renewal(renewals),
          m_renewalsEnd(renewalsEnd), m_lifeStart(knownLifeStart.isValid() && knownLifeStart <= end ? knownLifeStart : QDate())
    {
    }

    // The next record of the pair, not after `end`.
    template<typename Sink>
    void record(const QDate &date, Sink &sink)
    {
        const bool repeat = m_previous.isValid() && double(m_previous.daysTo(date)) < m_minimum;
        if (repeat) {
            // The failure goes on, and work done meanwhile was its repair: it renews nothing more.
            while (m_renewal != m_renewalsEnd && *m_renewal <= date)
                ++m_renewal;
        } else {
            renewUpTo(date, false, sink);
            if (m_lifeStart.isValid())
                keep(m_lifeStart, date, [&](double days) { sink.completeLife(days); });
            sink.failure(date);
        }
        m_lifeStart = date;
        m_previous = date;
    }

    // After the last record: the renewals up to `end`, and the running life to `end` as a suspension.
    template<typename Sink>
    void finish(Sink &sink)
    {
        renewUpTo(m_end, true, sink);
        if (m_lifeStart.isValid())
            keep(m_lifeStart, m_end, [&](double days) { sink.suspension(days); });
    }

    // The start of the running life (上次更新 once finished); invalid when none is known.
    const QDate &lifeStart() const { return m_lifeStart; }

private:
    template<typename Take>
    void keep(const QDate &from, const QDate &to, Take take) const
    {
        const double days = double(from.daysTo(to));
        if (days >= m_minimum)
            take(days);
    }

    // Renewals before `day` (through it when inclusive) end the running life and start the next one.
    template<typename Sink>
    void renewUpTo(const QDate &day, bool inclusive, Sink &sink)
    {
        for (; m_renewal != m_renewalsEnd && *m_renewal <= m_end && (inclusive ? *m_renewal <= day : *m_renewal < day);
             ++m_renewal) {
            if (m_lifeStart.isValid() && *m_renewal <= m_lifeStart)
                continue; // renewed on a day the part was renewed anyway
            if (m_lifeStart.isValid())
                keep(m_lifeStart, *m_renewal, [&](double days) { sink.suspension(days); });
            m_lifeStart = *m_renewal;
        }
    }

    double m_minimum;
    QDate m_end;
    const QDate *m_renewal;
    const QDate *m_renewalsEnd;
    QDate m_lifeStart;
    QDate m_previous;
};

} // namespace quorin::reliability
