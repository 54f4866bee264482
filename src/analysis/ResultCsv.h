#pragma once

#include "analysis/CycleStatistics.h"

#include <QIODevice>
#include <QList>
#include <QString>

namespace quorin::analysis {

enum class CsvByteOrderMark { Write, Omit };

// The result table as CSV (RFC 4180: comma separated, CRLF line ends, a cell with a comma, quote or
// line break in double quotes with quotes doubled): the nine headings, then the rows in the order
// given. A cell that begins with =, +, -, @, a tab or a carriage return gets a leading apostrophe,
// so that a spreadsheet shows it as text instead of running it as a formula. With the byte order
// mark Excel reads the file as UTF-8.
QByteArray cycleResultCsv(const QList<CycleResultRow> &rows, CsvByteOrderMark mark = CsvByteOrderMark::Write);
// Writes the same to a device opened for writing; false when the device did not take every byte.
bool writeCycleResultCsv(QIODevice &device, const QList<CycleResultRow> &rows,
                         CsvByteOrderMark mark = CsvByteOrderMark::Write);

// Any table in the same form: the headings, then the rows.
QByteArray csvTable(const QStringList &headings, const QList<QStringList> &rows,
                    CsvByteOrderMark mark = CsvByteOrderMark::Write);

// One cell as it is written.
QString csvCell(const QString &text);

} // namespace quorin::analysis
