#include "app/shell/ChildPlacement.h"

namespace quorin::ui {

ChildPlacement placementFor(const QString &windowName, const TwipRect &mainWindow)
{
    ChildPlacement placement;
    if (windowName == QStringLiteral("frm故障统计")) {
        placement.top = 0;
        placement.left = 0;
        placement.height = mainWindow.height - 1150;
        placement.width = mainWindow.width - 300;
        placement.frameless = true;
    } else if (windowName == QStringLiteral("frm_deljl")) {
        placement = {0, 0, 7665, 8865};
    } else if (windowName == QStringLiteral("frmzddel")) {
        placement = {0, 0, 7620, 7890};
    } else if (windowName == QStringLiteral("frmanalogy") || windowName == QStringLiteral("frmreliability")) {
        placement.maximized = true;
    } else {
        placement.top = mainWindow.top + 300;
        placement.left = mainWindow.left + 100;
    }
    return placement;
}

} // namespace quorin::ui
