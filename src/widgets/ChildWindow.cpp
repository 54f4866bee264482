/*
 * Closes the window's QMdiSubWindow frame when it has one, else the window itself.
 */
#include "widgets/ChildWindow.h"

#include <QMdiSubWindow>

namespace quorin::ui {

void closeChildWindow(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

} // namespace quorin::ui
