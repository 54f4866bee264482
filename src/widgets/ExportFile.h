#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace quorin::ui {

class Grid;

inline const QString kExportCaption = QStringLiteral("输出至Excel");

// Asks where to save a table (suggesting "<what>_<today>.csv" in the documents folder); empty when
// the user cancels.
QString askExportPath(QWidget *parent, const QString &what);

// Shows the outcome of an export: where the file went, or why it was not written.
void reportExport(QWidget *parent, bool written, const QString &path, const QString &error);

// A grid's context-menu command 输出至Excel (objectName: the grid's name + "_excel").
QAction *addExportAction(Grid &grid, std::function<void()> run);

} // namespace quorin::ui
