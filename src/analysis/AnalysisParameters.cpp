#include "analysis/AnalysisParameters.h"

#include "db/TextHelpers.h"

#include <cmath>
#include <limits>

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
    const double rounded = roundHalfEven(boxNumber(text));
    // 2^63 is exactly representable; converting anything at or beyond it would be undefined.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(rounded))
        return 0;
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

} // namespace quorin::analysis
