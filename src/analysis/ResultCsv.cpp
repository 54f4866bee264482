#include "analysis/ResultCsv.h"

namespace quorin::analysis {

namespace {
void appendLine(QString &out, const QStringList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += u',';
        out += csvCell(cells[i]);
    }
    out += QStringLiteral("\r\n");
}
} // namespace

QString csvCell(const QString &text)
{
    QString cell = text;
    if (!cell.isEmpty()) {
        const QChar first = cell.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            cell.prepend(u'\'');
    }
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r')) {
        cell.replace(u'"', QStringLiteral("\"\""));
        cell = u'"' + cell + u'"';
    }
    return cell;
}

QByteArray cycleResultCsv(const QList<CycleResultRow> &rows, CsvByteOrderMark mark)
{
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const CycleResultRow &row : rows)
        cells << row.cells();
    return csvTable(cycleResultHeadings(), cells, mark);
}

QByteArray csvTable(const QStringList &headings, const QList<QStringList> &rows, CsvByteOrderMark mark)
{
    QString text;
    appendLine(text, headings);
    for (const QStringList &row : rows)
        appendLine(text, row);
    QByteArray bytes = mark == CsvByteOrderMark::Write ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    return bytes;
}

bool writeCycleResultCsv(QIODevice &device, const QList<CycleResultRow> &rows, CsvByteOrderMark mark)
{
    const QByteArray bytes = cycleResultCsv(rows, mark);
    return device.write(bytes) == bytes.size();
}

} // namespace quorin::analysis
