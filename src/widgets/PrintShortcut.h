#pragma once

class QPushButton;
class QWidget;

namespace quorin::ui {

// Ctrl+P in a window presses its 打印 button: the one the user can see and use (a tabbed window has
// one per tab). Nothing happens where no such button is shown.
void installPrintShortcut(QWidget *window);

// The button Ctrl+P would press now, or nullptr.
QPushButton *visiblePrintButton(QWidget *window);

} // namespace quorin::ui
