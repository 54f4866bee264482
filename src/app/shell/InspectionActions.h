#pragma once

#include <QDate>

#include <functional>

class QWidget;

namespace quorin::ui {

class MainWindow;

// 故障分析 → 点检项目报表: the due list with the remembered horizon and lead time, found off the
// window's thread, then in the preview. `shown` is told when it is on screen (or why not).
void showInspectionReport(QWidget *parent, const QDate &today, std::function<void()> shown = {});

// At program start: opens 点检提示 when the user has not switched that off and anything is overdue
// or due today. The list is found off the window's thread, so the main window answers meanwhile;
// `done` is told whether the window was opened. Only the program calls this, so a test's main window
// never opens it unasked.
void openDueInspectionsAtStart(MainWindow &window, const QDate &today, std::function<void(bool opened)> done = {});

} // namespace quorin::ui
