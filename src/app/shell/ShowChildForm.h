#pragma once

#include "app/shell/ChildPlacement.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace quorin::ui {

// Opens a window as the one child of the main window: closes whatever child is open, gives the
// window the menu background colour, places and sizes it by its name, and shows it (not modal).
// The area takes ownership of the window. When the open child refuses to close (busy with work),
// the new window is deleted and nothing is returned.
QMdiSubWindow *ShowChildForm(QMdiArea *area, QWidget *window, const TwipRect &mainWindow);

} // namespace quorin::ui
