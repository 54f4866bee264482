#pragma once

#include "db/CsvWriter.h"
#include "inspection/DueComputation.h"

#include <QByteArray>
#include <QList>

namespace quorin::inspection {

// The due rows as cells of the program's one CSV writer: 失效次数 and 间隔天 as numbers, the rest
// as (guarded) text. The headings are dueHeadings().
QList<CsvRow> dueCells(const QList<DueRow> &rows);
// Headings and rows in the order given.
QByteArray dueCsv(const QList<DueRow> &rows, CsvForm form = CsvForm::Spreadsheet);

} // namespace quorin::inspection
