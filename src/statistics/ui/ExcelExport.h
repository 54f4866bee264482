#pragma once

#include "db/CsvWriter.h"
#include "statistics/StatisticsExport.h"
#include "widgets/ExportFile.h"

#include <QString>

class QWidget;

namespace quorin::ui {

// Writes a table after its title lines to a spreadsheet file, whole or not at all, and tells the user
// where it went or why it did not.
void exportTable(QWidget *parent, const QString &what, const statistics::CsvTable &table,
                 const QList<CsvRow> &titleRows);

} // namespace quorin::ui
