#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorin::ui {

// Where a child window opens.
enum class Placement {
    BelowMainWindowTop, // 300 twips below the main window's top, 100 right of its left; its own size
    FillClientArea,     // frameless, at the client area's corner, as large as the main window allows
    FixedSize,          // at the client area's corner, at the size of its design
    Maximized,
};

// One child window of the shell: its key (the objectName the window carries and the menu names),
// how it is made and where it opens. The table of these is the one place that ties them together.
struct ChildWindowEntry {
    QString key;
    std::function<QWidget *()> make;
    Placement placement = Placement::BelowMainWindowTop;
    int heightTwips = 0; // FixedSize only: outer height and width
    int widthTwips = 0;
};

// The program's child windows.
const QList<ChildWindowEntry> &childWindows();
// The entry of a key; nullptr when no window has it.
const ChildWindowEntry *findChildWindow(const QString &key);

// Makes a fresh instance of a child window by its key. A key without a window gives a plain window
// saying so, never nothing (the start-up check keeps the menus from naming one).
QWidget *createChildWindow(const QString &key);

} // namespace quorin::ui
