#pragma once

#include "inspection/DueParameters.h"

#include <QDate>
#include <QString>

namespace quorin::inspection {

// What the user chose and the program remembers between runs (QSettings, organisation and
// application "Quorin"): whether 点检提示 opens by itself at start, and the last horizon, lead
// time and 按型号分组, which the printed list and the start-up check use too.
bool openAtStart(); // default: yes
void setOpenAtStart(bool open);
DueParameters rememberedParameters(const QDate &today);
void rememberParameters(const DueParameters &parameters);

// Tests keep their settings in a file of their own; an empty path returns to the user's settings.
void useSettingsFile(const QString &iniPath);

} // namespace quorin::inspection
