/*
 * Writes result rows as CSV in two forms. cycleResultCsv and writeCycleResultCsv keep the texts
 * the grid shows, units included, and write only the row number as a number. cycleResultCells and
 * cycleSpreadsheetHeadings strip each column's unit from its cells and move it into the heading,
 * so a spreadsheet holds plain figures. kColumnUnits is indexed by column position and must stay
 * in step with CycleResultRow::cells(). csvTable writes any text table through CsvCell::number.
 */
#include "analysis/ResultCsv.h"

#include <QBuffer>

#include <iterator>

namespace quorin::analysis {

namespace {

// The unit each column's shown text ends in; empty for the text columns.
struct ColumnUnit {
    const char *unit;
    bool number;
};
// One entry per column, in cells() order: 序号, 故障类型, the four day and hour figures, 统计样本数量, 比例关系
// and 是否受控.
constexpr ColumnUnit kColumnUnits[] = {
    {"", true},    {"", false},   {"天", true}, {"小时", true}, {"天", true},
    {"天", true},  {"", true},    {"T", true},  {"", false},
};

} // namespace

QStringList cycleSpreadsheetHeadings()
{
    QStringList headings = cycleResultHeadings();
    // The loop is bounded by both sizes, so a heading list and the unit table of different lengths
    // cannot overrun either one.
    for (qsizetype i = 0; i < headings.size() && i < qsizetype(std::size(kColumnUnits)); ++i) {
        if (*kColumnUnits[i].unit)
            headings[i] += QStringLiteral("(%1)").arg(QString::fromUtf8(kColumnUnits[i].unit));
    }
    return headings;
}

QList<CsvRow> cycleResultCells(const QList<CycleResultRow> &rows)
{
    QList<CsvRow> lines;
    lines.reserve(rows.size());
    for (const CycleResultRow &row : rows) {
        const QStringList cells = row.cells();
        CsvRow line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const ColumnUnit column = kColumnUnits[i];
            if (!column.number) {
                line << CsvCell::text(cells[i]);
                continue;
            }
            QString figure = cells[i];
            // "9天" becomes "9" and "0T" becomes "0"; 统计样本数量 has no unit and goes through as it is.
            if (const QString unit = QString::fromUtf8(column.unit); !unit.isEmpty() && figure.endsWith(unit))
                figure.chop(unit.size());
            // A figure the analysis could not give stays the text it shows.
            line << CsvCell::number(figure);
        }
        lines << line;
    }
    return lines;
}

bool writeCycleResultCsv(QIODevice &device, const QList<CycleResultRow> &rows, CsvForm form)
{
    CsvWriter writer(device, form);
    writer.writeTextRow(cycleResultHeadings());
    for (const CycleResultRow &row : rows) {
        const QStringList cells = row.cells();
        CsvRow line = csvTextRow(cells);
        // Every cell starts as guarded text; only the first cell, the row number, is then replaced
        // by a number.
        if (!line.isEmpty())
            line[0] = CsvCell::number(cells[0]);
        writer.writeRow(line);
    }
    return writer.ok();
}

QByteArray cycleResultCsv(const QList<CycleResultRow> &rows, CsvForm form)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer appends into bytes, so bytes holds whatever the writer produced once the call
    // returns.
    buffer.open(QIODevice::WriteOnly);
    writeCycleResultCsv(buffer, rows, form);
    return bytes;
}

QByteArray csvTable(const QStringList &headings, const QList<QStringList> &rows, CsvByteOrderMark mark)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Write selects the spreadsheet form and Omit selects the stream form.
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
