#include "statistics/StatisticsExport.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace quorin::statistics {

namespace {

CsvRow valueRow(const QVariantList &values)
{
    CsvRow row;
    row.reserve(values.size());
    for (const QVariant &value : values)
        row << CsvCell::fromValue(value);
    return row;
}

CsvTable rankingTable(const QString &keyHeading, const db::RecordSet &ranked)
{
    CsvTable table{{QStringLiteral("名次"), keyHeading, QStringLiteral("累计时间"), QStringLiteral("累计次数")}, {}};
    const QList<qint64> ranks = competitionRanks(ranked);
    for (qint64 r = 0; r < ranked.recordCount(); ++r) {
        table.rows << CsvRow{CsvCell::number(formatWholeNumber(ranks[r])), CsvCell::text(ranked.text(r, 0)),
                             CsvCell::fromValue(ranked.value(r, 1)), CsvCell::fromValue(ranked.value(r, 2))};
    }
    return table;
}

} // namespace

CsvTable recordsTable(const db::RecordSet &records)
{
    CsvTable table{records.columnNames(), {}};
    table.rows.reserve(records.recordCount());
    for (const QVariantList &row : records.rows())
        table.rows << valueRow(row);
    return table;
}

CsvTable totalsTable(const PeriodTotals &totals)
{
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
        table.rows << CsvRow{CsvCell::number(formatWholeNumber(row.rank)), CsvCell::text(row.type),
                             CsvCell::number(formatWholeNumber(row.count)),
                             CsvCell::number(formatTotal(std::round(row.cumulativePercent * 100) / 100))};
    }
    return table;
}

QList<CsvRow> exportTitleRows(const QString &caption, const QDate &start, const QDate &end, const QString &shift)
{
    return {csvTextRow({caption}),
            csvTextRow({QStringLiteral("统计时间"), dateText(start) + QStringLiteral(" 至 ") + dateText(end)}),
            csvTextRow({QStringLiteral("班次"), shift}),
            CsvRow{}};
}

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

bool streamPeriodRecords(const QSqlDatabase &database, const PeriodFilter &filter, CsvWriter &writer,
                         qint64 expectedRows, const ExportProgress &progress, QString &message)
{
    if (!database.isOpen()) {
        message = db::unopenedDatabaseMessage(database);
        return false;
    }
    const BoundStatement statement = periodRecordsStatement(filter).in(database);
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
    const QSqlRecord columns = query.record();
    QStringList header;
    for (int c = 0; c < columns.count(); ++c)
        header << columns.fieldName(c);
    writer.writeTextRow(header);
    qint64 written = 0;
    int reported = -1;
    QVariantList values;
    values.reserve(columns.count());
    while (writer.ok() && query.next()) {
        values.clear();
        for (int c = 0; c < columns.count(); ++c)
            values << db::engineNeutralValue(query.value(c)); // a server's dates as the file's text
        writer.writeRow(valueRow(values));
        ++written;
        if (progress && expectedRows > 0) {
            const int percent = int(std::min<qint64>(100, written * 100 / expectedRows));
            if (percent > reported) {
                reported = percent;
                progress(percent);
            }
        }
    }
    if (query.lastError().isValid()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    if (!writer.ok()) {
        message = QStringLiteral("写入失败");
        return false;
    }
    message = formatWholeNumber(written);
    return true;
}

} // namespace quorin::statistics
