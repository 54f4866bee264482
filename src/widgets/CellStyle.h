#pragma once

#include <QColor>
#include <QStringView>

namespace quorin::ui {

// Black or white, whichever reads better on `background`: a fixed row colour (the stripes, the red
// of an overdue row) stays readable under a light and a dark theme alike.
QColor readableTextOn(const QColor &background);

// A figure as the grids show it ("37.5", "-3", "9天", "3小时", "41次", "12%", "2T"): right-aligned
// so that digits line up. Dates, numbers of equipment and names are not figures.
bool isFigureText(QStringView text);

} // namespace quorin::ui
