/*
 * Orders grid cells numerically when both read as numbers, and otherwise by compareListText.
 */
#include "app/widgets/GridSort.h"

#include "db/TextHelpers.h"

#include <QLocale>

namespace quorin::ui {

bool cellIsNumber(const QString &text, double *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    // The C locale always reads a dot as the decimal point, whatever default locale was set at
    // start-up.
    const double read = QLocale::c().toDouble(trimmed, &ok);
    if (ok && value)
        *value = read;
    return ok;
}

int compareGridCells(const QString &left, const QString &right)
{
    double a = 0;
    double b = 0;
    // "9" sorts before "10" as numbers, while "12" against "abc" falls back to text.
    if (cellIsNumber(left, &a) && cellIsNumber(right, &b))
        return a < b ? -1 : (b < a ? 1 : 0);
    return compareListText(left, right);
}

} // namespace quorin::ui
