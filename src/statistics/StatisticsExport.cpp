/*
 * Turns statistics results into CSV tables and writes them, or streams a period's records straight
 * into a CSV writer. The table builders map record sets, totals and Pareto rows onto a heading
 * line and rows of cells, with ranks taken from competitionRanks, and writeTable writes the title
 * rows, then the heading, then the rows. streamPeriodRecords binds the period statement and picks
 * a reader by engine. For SQLite it is a raw statement whose cells go to the writer by their
 * stored kind; for other engines it is a forward-only QSqlQuery whose values pass through addCell.
 * Both readers report each row to RowProgress and stop as soon as the writer fails, and the writer
 * is flushed before either outcome is judged.
 */
#include "statistics/StatisticsExport.h"

#include "db/DatabaseUrl.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace quorin::statistics {

namespace {

// Each value becomes one cell through CsvCell::fromValue, in column order.
CsvRow valueRow(const QVariantList &values)
{
    CsvRow row;
    row.reserve(values.size());
    for (const QVariant &value : values)
        row << CsvCell::fromValue(value);
    return row;
}

// Columns 0–2 of ranked are the key, the hours and the count. Ranks come from competitionRanks, so
// tied rows share a number (1, 2, 2, 4).
CsvTable rankingTable(const QString &keyHeading, const db::RecordSet &ranked)
{
    CsvTable table{{QStringLiteral("名次"), keyHeading, QStringLiteral("累计时间"), QStringLiteral("累计次数")}, {}};
    const QList<qint64> ranks = competitionRanks(ranked);
    for (qint64 r = 0; r < ranked.recordCount(); ++r) {
        // competitionRanks gives exactly one rank per record, so ranks[r] always exists here.
        table.rows << CsvRow{CsvCell::number(formatWholeNumber(ranks[r])), CsvCell::text(ranked.text(r, 0)),
                             CsvCell::fromValue(ranked.value(r, 1)), CsvCell::fromValue(ranked.value(r, 2))};
    }
    return table;
}

} // namespace

CsvTable recordsTable(const db::RecordSet &records)
{
    // The heading is the record set's own column names, so the columns follow whatever the
    // statement selected.
    CsvTable table{records.columnNames(), {}};
    table.rows.reserve(records.recordCount());
    for (const QVariantList &row : records.rows())
        table.rows << valueRow(row);
    return table;
}

CsvTable totalsTable(const PeriodTotals &totals)
{
    // A single row. The hours and count are the formatted totals, which are empty when the sums
    // were null, so an empty period writes 0 and two blank cells.
    return {{QStringLiteral("记录数"), QStringLiteral("累计故障时间"), QStringLiteral("累计故障次数")},
            {{CsvCell::number(formatWholeNumber(totals.records)), CsvCell::number(totals.hours),
              CsvCell::number(totals.count)}}};
}

CsvTable faultTypeRankingTable(const db::RecordSet &ranked)
{
    return rankingTable(QStringLiteral("故障字段"), ranked);
}

CsvTable equipmentRankingTable(const db::RecordSet &ranked)
{
    return rankingTable(QStringLiteral("设备编号"), ranked);
}

CsvTable monthsTable(const db::RecordSet &months)
{
    // The heading is fixed, and the rows are copied in the order monthlyFigures gives them, month
    // first.
    CsvTable table{{QStringLiteral("月份"), QStringLiteral("累计故障时间"), QStringLiteral("累计故障次数")}, {}};
    for (const QVariantList &row : months.rows())
        table.rows << valueRow(row);
    return table;
}

CsvTable paretoTable(const QList<ParetoRow> &rows)
{
    CsvTable table{{QStringLiteral("名次"), QStringLiteral("故障字段"), QStringLiteral("累计次数"), QStringLiteral("累计百分比")},
                   {}};
    for (const ParetoRow &row : rows) {
        // The share is rounded to two decimals before formatting: 83.456 gives round(8345.6) =
        // 8346, and 8346 / 100 is 83.46.
        table.rows << CsvRow{CsvCell::number(formatWholeNumber(row.rank)), CsvCell::text(row.type),
                             CsvCell::number(formatWholeNumber(row.count)),
                             CsvCell::number(formatTotal(std::round(row.cumulativePercent * 100) / 100))};
    }
    return table;
}

QList<CsvRow> exportTitleRows(const QString &caption, const QDate &start, const QDate &end, const QString &shift)
{
    // The last, empty row is the blank line between the titles and the table.
    return {csvTextRow({caption}),
            csvTextRow({QStringLiteral("统计时间"), dateText(start) + QStringLiteral(" 至 ") + dateText(end)}),
            csvTextRow({QStringLiteral("班次"), shift}),
            CsvRow{}};
}

// Title rows and the heading are written without checking each one; the row loop stops at the
// first row the writer refuses, and the result is the writer's state after the last attempt.
bool writeTable(CsvWriter &writer, const CsvTable &table, const QList<CsvRow> &titleRows)
{
    for (const CsvRow &row : titleRows)
        writer.writeRow(row);
    writer.writeTextRow(table.header);
    for (const CsvRow &row : table.rows) {
        if (!writer.writeRow(row))
            break;
    }
    return writer.ok();
}

namespace {

// Counts the rows written and reports whole percents as they grow.
class RowProgress {
public:
    // Only a reference to the callback is kept, so the callback must outlive this object; in
    // streamPeriodRecords both live for the same call.
    RowProgress(qint64 expectedRows, const ExportProgress &progress) : m_expected(expectedRows), m_progress(progress) {}
    void rowWritten()
    {
        ++m_written;
        // Without a callback, or without an expected count, rows are only counted.
        if (!m_progress || m_expected <= 0)
            return;
        // The percent is capped at 100 when more rows arrive than expected; 3 rows of 7 give 300 /
        // 7 = 42. Because m_reported starts at -1, the first row reports even 0, and after that
        // each percent is reported at most once.
        const int percent = int(std::min<qint64>(100, m_written * 100 / m_expected));
        if (percent > m_reported) {
            m_reported = percent;
            m_progress(percent);
        }
    }
    qint64 written() const { return m_written; }

private:
    qint64 m_expected;
    const ExportProgress &m_progress;
    qint64 m_written = 0;
    int m_reported = -1;
};

void addCell(CsvWriter &writer, const QVariant &value)
{
    // An invalid or null value becomes an empty cell rather than text.
    if (!value.isValid() || value.isNull()) {
        writer.addNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        writer.addReal(value.toDouble());
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        writer.addInteger(value.toLongLong());
        break;
    default:
        // Any other type, dates included, is written as its string in UTF-8.
        writer.addText(value.toString().toUtf8());
    }
}

// The data file's rows straight from SQLite: a million records are read and written without a
// QVariant or QString per cell.
bool streamFromFile(const QSqlDatabase &database, const BoundStatement &statement, CsvWriter &writer,
                    RowProgress &rows, QString &message)
{
    db::RawStatement query(database, statement.text);
    if (!query.ok()) {
        message = query.errorMessage();
        return false;
    }
    // Values are bound as text from position 1, the first parameter number SQLite uses.
    for (qsizetype i = 0; i < statement.values.size(); ++i)
        query.bind(int(i) + 1, statement.values[i].toString());
    const int columns = query.columnCount();
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << query.columnName(c).remove(u'"'); // as the Qt driver names them
    writer.writeTextRow(header);
    db::RawStatement::Step step = db::RawStatement::Step::Done;
    // step keeps its last value, so after the loop an Error can be told apart from Done. If the
    // writer fails first, step is still Row and no message is set here; the caller detects that
    // failure through writer.ok().
    while (writer.ok() && (step = query.step()) == db::RawStatement::Step::Row) {
        for (int c = 0; c < columns; ++c) {
            switch (query.kind(c)) {
            case db::RawStatement::Kind::Null:
                writer.addNull();
                break;
            case db::RawStatement::Kind::Integer:
                writer.addInteger(query.integer(c));
                break;
            case db::RawStatement::Kind::Real:
                writer.addReal(query.real(c));
                break;
            case db::RawStatement::Kind::Text: {
                const QByteArrayView bytes = query.textBytes(c);
                // Invalid UTF-8 goes through QString::fromUtf8, which replaces the bad sequences,
                // so the file always receives valid UTF-8.
                if (bytes.isValidUtf8())
                    writer.addText(bytes);
                else // bytes another program stored: shown as the windows show them
                    writer.addText(QString::fromUtf8(bytes).toUtf8());
                break;
            }
            }
        }
        writer.endRow();
        rows.rowWritten();
    }
    if (step == db::RawStatement::Step::Error) {
        message = query.errorMessage();
        return false;
    }
    return true;
}

// A server's rows through the driver, which reads them one at a time instead of the whole result.
bool streamFromServer(const QSqlDatabase &database, const BoundStatement &statement, CsvWriter &writer,
                      RowProgress &rows, QString &message)
{
    QSqlQuery query(database);
    query.setForwardOnly(true); // rows are stepped through, never gathered
    if (!query.prepare(statement.text)) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    for (const QVariant &value : statement.values)
        query.addBindValue(value);
    if (!query.exec()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    // The record of the executed query gives the column names for the heading line.
    const QSqlRecord columns = query.record();
    QStringList header;
    for (int c = 0; c < columns.count(); ++c)
        header << columns.fieldName(c);
    writer.writeTextRow(header);
    while (writer.ok() && query.next()) {
        for (int c = 0; c < columns.count(); ++c)
            addCell(writer, db::engineNeutralValue(query.value(c))); // dates as the file's text
        writer.endRow();
        rows.rowWritten();
    }
    // After next() returns false, a valid error means fetching failed rather than the rows having
    // ended.
    if (query.lastError().isValid()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    return true;
}

} // namespace

bool streamPeriodRecords(const QSqlDatabase &database, const PeriodFilter &filter, CsvWriter &writer,
                         qint64 expectedRows, const ExportProgress &progress, QString &message)
{
    // A closed database is refused before any statement is built.
    if (!database.isOpen()) {
        message = db::unopenedDatabaseMessage(database);
        return false;
    }
    const BoundStatement statement = periodRecordsStatement(filter).in(database);
    RowProgress rows(expectedRows, progress);
    // The engine decides the reader; any engine other than SQLite goes through the Qt driver.
    const bool read = db::engineOf(database) == db::Engine::SQLite
                          ? streamFromFile(database, statement, writer, rows, message)
                          : streamFromServer(database, statement, writer, rows, message);
    // The flush comes before either outcome is checked, so the bytes already written reach the
    // output even when reading failed.
    writer.flush();
    if (!read)
        return false;
    if (!writer.ok()) {
        message = QStringLiteral("写入失败");
        return false;
    }
    // On success, message holds the number of rows written, formatted as a whole number.
    message = formatWholeNumber(rows.written());
    return true;
}

} // namespace quorin::statistics
