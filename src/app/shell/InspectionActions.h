#pragma once

#include <QDate>

class QWidget;

namespace quorin::ui {

class MainWindow;

// 故障分析 → 点检项目报表: the due list with the remembered horizon and lead time, in the preview.
void showInspectionReport(QWidget *parent, const QDate &today);

// At program start: opens 点检提示 when the user has not switched that off and anything is overdue
// or due today. Only the program calls this, so a test's main window never opens it unasked.
// Returns whether it opened the window.
bool openDueInspectionsAtStart(MainWindow &window, const QDate &today);

} // namespace quorin::ui
