#pragma once

#include "db/CsvWriter.h"
#include "db/RecordSet.h"
#include "statistics/Pareto.h"
#include "statistics/StatisticsQueries.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace quorin::statistics {

// A result of the statistics as a table for CSV: its heading line and its rows. Hours and counts
// are numbers (the shown figures without 小时/次), so a spreadsheet can sum them.
struct CsvTable {
    QStringList header;
    QList<CsvRow> rows;
};

// The records of a period or of one equipment's history, in the order given, with their own columns.
CsvTable recordsTable(const db::RecordSet &records);
// 记录数,累计故障时间,累计故障次数: one row (an empty period gives "0,,").
CsvTable totalsTable(const PeriodTotals &totals);
// 名次,故障字段,累计时间,累计次数 from rankedFaultTypes.
CsvTable faultTypeRankingTable(const db::RecordSet &ranked);
// 名次,设备编号,累计时间,累计次数 from either equipment ranking.
CsvTable equipmentRankingTable(const db::RecordSet &ranked);
// 月份,累计故障时间,累计故障次数 from monthlyFigures.
CsvTable monthsTable(const db::RecordSet &months);
// 名次,故障字段,累计次数,累计百分比 (the cumulative share in percent, 0–100, to two decimals).
CsvTable paretoTable(const QList<ParetoRow> &rows);

// The lines that open a file exported from the window: what it holds, the period, the shift, and a
// blank line before the table.
QList<CsvRow> exportTitleRows(const QString &caption, const QDate &start, const QDate &end, const QString &shift);

// Writes a table (optionally after title lines) through a writer; false when a byte was not taken.
bool writeTable(CsvWriter &writer, const CsvTable &table, const QList<CsvRow> &titleRows = {});

// Progress of a long export in whole percent, reported each time the percentage grows.
using ExportProgress = std::function<void(int percent)>;

// Streams the records of a period through the writer (heading line first, the window's order), one
// row at a time from a forward-only query: the period is never held in memory, however long.
// `expectedRows` (the period's record count, from periodTotals) scales the progress; 0 reports none.
// False with "查询错误: …" in message when the statement fails, or the writer's failure noted as
// message "写入失败" when a byte could not be written.
bool streamPeriodRecords(const QSqlDatabase &database, const PeriodFilter &filter, CsvWriter &writer,
                         qint64 expectedRows, const ExportProgress &progress, QString &message);

} // namespace quorin::statistics
