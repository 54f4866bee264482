#pragma once

#include <QString>

namespace quorin::ui {

// The grid's generic order: two cells that both read as numbers compare by value (9 before 10),
// a number comes before any text, and two texts compare in the lists' collation.
int compareGridCells(const QString &left, const QString &right);

// True when the whole cell (blanks around it aside) is a decimal number.
bool cellIsNumber(const QString &text, double *value = nullptr);

} // namespace quorin::ui
