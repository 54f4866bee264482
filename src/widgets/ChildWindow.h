#pragma once

class QWidget;

namespace quorin::ui {

// Closes a window shown inside the main window (its frame with it); a window shown on its own is
// closed directly. Child windows call this for their 退出 / 返回 buttons.
void closeChildWindow(QWidget *window);

} // namespace quorin::ui
