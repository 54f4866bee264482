#pragma once

#include "analysis/CycleStatistics.h"
#include "db/CsvWriter.h"

#include <QIODevice>
#include <QList>

namespace quorin::analysis {

// The result table as CSV through the common writer: the nine headings, then the rows in the order
// given. The row number is a number; the other cells are the texts the window shows (with their
// units), guarded like every text cell.
QByteArray cycleResultCsv(const QList<CycleResultRow> &rows, CsvForm form = CsvForm::Spreadsheet);
// The rows for a spreadsheet (--output, 输出至Excel): every figure a number, its unit moved into the
// heading (cycleSpreadsheetHeadings()), so that a spreadsheet sorts 29天 before 195天.
QList<CsvRow> cycleResultCells(const QList<CycleResultRow> &rows);
QStringList cycleSpreadsheetHeadings();
// Writes the same to a device opened for writing; false when the device did not take every byte.
bool writeCycleResultCsv(QIODevice &device, const QList<CycleResultRow> &rows, CsvForm form = CsvForm::Spreadsheet);

// Any table of texts in the same form: the headings, then the rows. A cell that is a plain decimal
// number is written as a number; every other cell as guarded text.
enum class CsvByteOrderMark { Write, Omit };
QByteArray csvTable(const QStringList &headings, const QList<QStringList> &rows,
                    CsvByteOrderMark mark = CsvByteOrderMark::Write);

} // namespace quorin::analysis
