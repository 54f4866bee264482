#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorin::ui {

// One command of a menu: a separator when its caption is empty; opens the child window of that
// key when it names one.
struct MenuCommand {
    QString caption;
    QString name; // the action's objectName
    QString window;
};

struct Menu {
    QString caption;
    QString name; // the menu's objectName
    QList<MenuCommand> commands;
    char accessKey = 0; // Alt+key opens the menu: "设备信息(&S)"
};

// The main window's menus, in menu-bar order.
const QList<Menu> &programMenus();

// Actions the shell wires by name (beyond opening a window).
inline constexpr const char *kHelpAction = "mnuhelp";
inline constexpr const char *kInspectionReportAction = "mnu_djbb";
QStringList wiredActionNames();

// What in a menu table does not hold together: a command naming a window that the window table
// does not have, an action the shell wires that no menu offers, a name used twice. Empty when all
// of it holds.
QStringList menuFaults(const QList<Menu> &menus);

} // namespace quorin::ui
