#pragma once

#include "inspection/DueComputation.h"

#include <QDate>
#include <QList>

#include <optional>

namespace quorin::inspection {

// Where the due list meets the reliability analysis: failures and Weibull fits are defined there
// once, and this module only asks.

// The failures among the record dates of one equipment and fault type (ascending): a record closer
// than minIntervalDays to the record just before it is a repeat of that failure.
QList<QDate> failureDatesOf(const QList<QDate> &recordDates, double minIntervalDays);

// The fault type's fit from the complete intervals and suspensions of all its pairs, as the
// reliability analysis would show it; nothing when there are too few intervals.
std::optional<TypeWeibull> faultTypeFit(const QList<double> &completeDays, const QList<double> &suspensionDays);

} // namespace quorin::inspection
