/*
 * Binds the Print key sequence in a window to the first enabled button visible there whose text,
 * ampersands removed, starts with "打印". The button is looked up again at each press.
 */
#include "widgets/PrintShortcut.h"

#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace quorin::ui {

QPushButton *visiblePrintButton(QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text().remove(u'&').startsWith(QStringLiteral("打印")) && button->isVisibleTo(window)
            && button->isEnabled())
            return button;
    }
    return nullptr;
}

void installPrintShortcut(QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence::Print, window);
    // Fires only while focus is inside this window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] {
        if (QPushButton *print = visiblePrintButton(window))
            print->click();
    });
}

} // namespace quorin::ui
