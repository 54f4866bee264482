#include "analysis/ResultCsv.h"

#include <QBuffer>

namespace quorin::analysis {

QList<CsvRow> cycleResultCells(const QList<CycleResultRow> &rows)
{
    QList<CsvRow> lines;
    lines.reserve(rows.size());
    for (const CycleResultRow &row : rows) {
        const QStringList cells = row.cells();
        CsvRow line = csvTextRow(cells);
        if (!line.isEmpty())
            line[0] = CsvCell::number(cells[0]);
        lines << line;
    }
    return lines;
}

bool writeCycleResultCsv(QIODevice &device, const QList<CycleResultRow> &rows, CsvForm form)
{
    CsvWriter writer(device, form);
    writer.writeTextRow(cycleResultHeadings());
    for (const CsvRow &line : cycleResultCells(rows))
        writer.writeRow(line);
    return writer.ok();
}

QByteArray cycleResultCsv(const QList<CycleResultRow> &rows, CsvForm form)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeCycleResultCsv(buffer, rows, form);
    return bytes;
}

QByteArray csvTable(const QStringList &headings, const QList<QStringList> &rows, CsvByteOrderMark mark)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, mark == CsvByteOrderMark::Write ? CsvForm::Spreadsheet : CsvForm::Stream);
    writer.writeTextRow(headings);
    for (const QStringList &row : rows) {
        CsvRow cells;
        cells.reserve(row.size());
        for (const QString &text : row)
            cells << CsvCell::number(text);
        writer.writeRow(cells);
    }
    return bytes;
}

} // namespace quorin::analysis
