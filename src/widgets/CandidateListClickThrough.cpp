#include "widgets/CandidateListClickThrough.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorin::ui {

CandidateListClickThrough::CandidateListClickThrough(QWidget *list) : QObject(list) {}

void CandidateListClickThrough::install(QWidget *list)
{
    // Qt's own replay of such a press would come on top of ours on some platforms.
    list->setAttribute(Qt::WA_NoMouseReplay);
    list->installEventFilter(new CandidateListClickThrough(list));
}

bool CandidateListClickThrough::eventFilter(QObject *watched, QEvent *event)
{
    auto *list = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !list->isVisible())
            return false;
        // Enter takes the text as it stands: the typed text, or the entry the arrows moved to.
        const bool pickedWithArrows = static_cast<QAbstractItemView *>(list)->currentIndex().isValid();
        list->hide();
        // Without arrows the Enter was meant for the form (a save); it goes on to the box.
        if (QWidget *box = QApplication::focusWidget(); box && !pickedWithArrows) {
            QKeyEvent enter(QEvent::KeyPress, key, static_cast<QKeyEvent *>(event)->modifiers());
            QApplication::sendEvent(box, &enter);
        }
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    const QPoint global = press->globalPosition().toPoint();
    if (!list->isVisible() || list->rect().contains(list->mapFromGlobal(global)))
        return false;

    list->hide();
    QWidget *target = QApplication::widgetAt(global);
    if (!target || !target->isEnabled())
        return true;
    if (target->focusPolicy() & Qt::ClickFocus) {
        QWidget *focusTarget = target->focusProxy() ? target->focusProxy() : target;
        focusTarget->setFocus(Qt::MouseFocusReason);
    }
    // Through the target's window, so that Qt remembers which widget the button went down on and
    // sends it the release.
    if (QWindow *window = target->window()->windowHandle()) {
        const QPointF local = window->mapFromGlobal(press->globalPosition());
        QMouseEvent replay(QEvent::MouseButtonPress, local, local, press->globalPosition(), press->button(),
                           press->buttons(), press->modifiers(), press->pointingDevice());
        QApplication::sendEvent(window, &replay);
    }
    return true;
}

} // namespace quorin::ui
