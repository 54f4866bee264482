#include "inspection/DueCsv.h"

#include <QBuffer>

namespace quorin::inspection {

QList<CsvRow> dueCells(const QList<DueRow> &rows)
{
    QList<CsvRow> lines;
    lines.reserve(rows.size());
    for (const DueRow &row : rows) {
        const QStringList cells = row.cells();
        CsvRow line = csvTextRow(cells);
        line[2] = CsvCell::number(cells[2]);
        line[4] = CsvCell::number(cells[4]);
        lines << line;
    }
    return lines;
}

QByteArray dueCsv(const QList<DueRow> &rows, CsvForm form)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, form);
    writer.writeTextRow(dueHeadings());
    for (const CsvRow &line : dueCells(rows))
        writer.writeRow(line);
    return bytes;
}

} // namespace quorin::inspection
