#include "app/shell/ShowChildForm.h"

#include "widgets/PrintShortcut.h"
#include "widgets/Twips.h"
#include "widgets/WindowMemory.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace quorin::ui {

QMdiSubWindow *ShowChildForm(QMdiArea *area, QWidget *window, const TwipRect &mainWindow)
{
    for (QMdiSubWindow *open : area->subWindowList()) {
        if (!open->close()) {
            // A window busy with work refuses to close; it stays the one child window.
            delete window;
            area->setActiveSubWindow(open);
            return nullptr;
        }
        area->removeSubWindow(open);
    }

    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    window->setPalette(palette);

    // The size a window was given before it is shown is its designed inner size; the frame would
    // otherwise shrink it to its size hint.
    const bool designedSize = window->testAttribute(Qt::WA_Resized);
    const QSize designed = window->size();
    const ChildPlacement placement = placementFor(window->objectName(), mainWindow);
    Qt::WindowFlags flags = Qt::SubWindow;
    if (placement.frameless)
        flags |= Qt::FramelessWindowHint;
    // A window of one fixed size (the about box) gets a frame that neither grows nor maximizes.
    const bool fixedSize = window->minimumSize() == window->maximumSize();
    if (fixedSize && !placement.frameless)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    QMdiSubWindow *frame = area->addSubWindow(window, flags);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setObjectName(window->objectName() + QStringLiteral("_frame"));
    frame->setWindowTitle(window->windowTitle());
    frame->setWindowIcon(QIcon(QStringLiteral(":/quorin/icon.svg")));

    if (designedSize) {
        // The frame's own margins come from its style: frame size less the widget's contents.
        const QMargins margins = frame->contentsMargins();
        frame->resize(designed.grownBy(margins));
    }
    if (placement.height || placement.width) {
        const QSize size = frame->size();
        frame->resize(placement.width ? twipsToPixelsX(*placement.width, area) : size.width(),
                      placement.height ? twipsToPixelsY(*placement.height, area) : size.height());
    }
    if (placement.top || placement.left) {
        const QPoint at = frame->pos();
        frame->move(placement.left ? twipsToPixelsX(*placement.left, area) : at.x(),
                    placement.top ? twipsToPixelsY(*placement.top, area) : at.y());
    }
    if (fixedSize)
        frame->setFixedSize(frame->size());
    else if (!placement.frameless) // a frameless window is laid out from the main window each time
        rememberGeometry(frame, QStringLiteral("geometry/") + window->objectName());
    rememberInputs(window);
    installPrintShortcut(window);
    if (placement.maximized && !fixedSize)
        frame->showMaximized();
    else
        frame->show();
    // Where the window put the keyboard itself (添加 in the entry window), else on the window.
    if (QWidget *first = window->focusWidget())
        first->setFocus();
    else
        window->setFocus();
    return frame;
}

} // namespace quorin::ui
