#pragma once

#include "support/TestDatabase.h"

#include <QDate>
#include <QString>

namespace quorin::test {

// The day the inspection fixture is planned from.
QDate dueFixtureToday();

// Pairs around the boundaries of the due list, each its own fault type so that no type has enough
// intervals for a Weibull fit (every row is on the mean-interval basis). See DueFixture.cpp for the
// hand-worked outcome of each.
void addDueFixture(TestDatabase &database);

} // namespace quorin::test
