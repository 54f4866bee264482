/*
 * Makes Chinese (China) the default of every QLocale constructed afterwards.
 */
#include "app/shell/ProgramLocale.h"

#include <QLocale>

namespace quorin::ui {

void applyProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace quorin::ui
