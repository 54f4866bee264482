#include "widgets/GridSort.h"

#include "db/TextHelpers.h"

#include <QLocale>

namespace quorin::ui {

bool cellIsNumber(const QString &text, double *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    const double read = QLocale::c().toDouble(trimmed, &ok);
    if (ok && value)
        *value = read;
    return ok;
}

int compareGridCells(const QString &left, const QString &right)
{
    double a = 0;
    double b = 0;
    const bool leftIsNumber = cellIsNumber(left, &a);
    const bool rightIsNumber = cellIsNumber(right, &b);
    if (leftIsNumber && rightIsNumber)
        return a < b ? -1 : (b < a ? 1 : 0);
    // Numbers before every text: comparing a number with a text as text would make the order go
    // round in a circle (9 < 10 < "1a" < 9), and a sort needs one consistent order.
    if (leftIsNumber != rightIsNumber)
        return leftIsNumber ? -1 : 1;
    return compareListText(left, right);
}

} // namespace quorin::ui
