/*
 * Turns analysis box texts into numbers: a box's leading number, or that number rounded half to
 * even for whole counts.
 */
#include "analysis/AnalysisParameters.h"

#include "db/TextHelpers.h"

namespace quorin::analysis {

QDate defaultStartDate()
{
    return QDate(kDefaultStartYear, kDefaultStartMonth, kDefaultStartDay);
}

double boxNumber(const QString &text)
{
    return leadingNumber(text);
}

qint64 boxWholeNumber(const QString &text)
{
    return roundHalfEvenToInteger(boxNumber(text));
}

} // namespace quorin::analysis
