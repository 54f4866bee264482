/*
 * Turns the placement kind a child window has in the window catalog into where it opens and how
 * big it is, in twips measured against the main window; unset fields keep the window's own design.
 */
#include "app/shell/ChildPlacement.h"

#include "app/shell/WindowCatalog.h"

namespace quorin::ui {

ChildPlacement placementFor(const QString &windowName, const TwipRect &mainWindow)
{
    const ChildWindowEntry *window = findChildWindow(windowName);
    ChildPlacement placement;
    // A name the catalog does not know opens below the main window's top. FixedSize, the only case
    // that reads window, is reached only for a found entry.
    switch (window ? window->placement : Placement::BelowMainWindowTop) {
    case Placement::FillClientArea:
        placement.top = 0;
        placement.left = 0;
        // E.g. a main window 9000 twips high and 12000 wide gives 7850 by 11700.
        placement.height = mainWindow.height - 1150;
        placement.width = mainWindow.width - 300;
        placement.frameless = true;
        break;
    case Placement::FixedSize:
        placement = {0, 0, window->heightTwips, window->widthTwips};
        break;
    case Placement::Maximized:
        placement.maximized = true;
        break;
    case Placement::BelowMainWindowTop:
        placement.top = mainWindow.top + 300;
        placement.left = mainWindow.left + 100;
        break;
    }
    return placement;
}

} // namespace quorin::ui
