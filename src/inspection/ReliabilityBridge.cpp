#include "inspection/ReliabilityBridge.h"

namespace quorin::inspection {

// Stand-in until the reliability library is on main: the same chain rule as the cycle analysis
// (each record is measured from the one just before it), and no fit.
QList<QDate> failureDatesOf(const QList<QDate> &recordDates, double minIntervalDays)
{
    QList<QDate> failures;
    QDate previous;
    for (const QDate &date : recordDates) {
        if (!previous.isValid() || double(previous.daysTo(date)) >= minIntervalDays)
            failures << date;
        previous = date;
    }
    return failures;
}

std::optional<TypeWeibull> faultTypeFit(const QList<double> &, const QList<double> &)
{
    return std::nullopt;
}

} // namespace quorin::inspection
