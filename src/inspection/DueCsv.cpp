/*
 * Turns due rows into CSV cells and bytes, reusing DueRow::cells so the columns follow
 * dueHeadings.
 */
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
        // Indices 5 and 8 are 失效次数 and 间隔天; a risk row passes an empty interval text.
        line[5] = CsvCell::number(cells[5]);
        line[8] = CsvCell::number(cells[8]);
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
