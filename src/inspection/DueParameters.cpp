#include "inspection/DueParameters.h"

namespace quorin::inspection {

QDate DueParameters::lookBackStart() const
{
    // From the same date N years ago (29 February falls back to the 28th), both ends inclusive.
    return today.addYears(-int(lookBackYears));
}

DueParameters defaultDueParameters(const QDate &today)
{
    DueParameters parameters;
    parameters.today = today;
    return parameters;
}

QString dueStatusText(DueStatus status)
{
    switch (status) {
    case DueStatus::Overdue:
        return QStringLiteral("已逾期");
    case DueStatus::Today:
        return QStringLiteral("今日");
    case DueStatus::Upcoming:
        return QStringLiteral("近期");
    case DueStatus::NotListed:
        break;
    }
    return {};
}


} // namespace quorin::inspection
