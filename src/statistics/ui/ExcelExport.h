#pragma once

#include "db/CsvWriter.h"
#include "statistics/StatisticsExport.h"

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

// Writes a table after its title lines to a spreadsheet file, whole or not at all, and tells the user
// where it went or why it did not.
void exportTable(QWidget *parent, const QString &what, const statistics::CsvTable &table,
                 const QList<CsvRow> &titleRows);

// Shows the outcome of an export.
void reportExport(QWidget *parent, bool written, const QString &path, const QString &error);

// A grid's context-menu command 输出至Excel (objectName: the grid's name + "_excel").
QAction *addExportAction(Grid &grid, std::function<void()> run);

} // namespace quorin::ui
