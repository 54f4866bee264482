#pragma once

#include "db/CsvWriter.h"
#include "analysis/ResultSorting.h"
#include "reliability/ReliabilityRun.h"

#include <QList>
#include <QStringList>

#include <array>

namespace quorin::reliability {

// The result grid: 序号 then the figures, as the window, the report and the tests read them.
inline constexpr int kReliabilityGridColumns = 19;
QStringList reliabilityGridHeadings();
// What each heading means, in one line (the grid's heading tooltips).
QStringList reliabilityGridHeadingTips();
// Days with one decimal, hours with two, availability with four, β with three, η with one, p with four.
QStringList reliabilityGridCells(const ReliabilityRow &row);
inline constexpr std::array<int, kReliabilityGridColumns> kReliabilityColumnWidthsTwips = {
    600, 2800, 900, 800, 1100, 1200, 1200, 900, 800, 1400, 1000, 900, 3800, 1300, 2400, 1700, 900, 2200, 2400};
// Grid columns the window and the tests name.
inline constexpr int kGridColumnFaultType = 1;
inline constexpr int kGridColumnPattern = 12;
inline constexpr int kGridColumnRecommended = 14;

// The CLI's table: every figure with its bounds, both fits and U, every number with four decimals
// (whole counts as digits); an empty cell where a figure does not exist.
// Grouped by model, 型号 follows 故障类型 (and a row with a model has that cell).
QStringList reliabilityCsvHeadings(bool byModel = false);
inline constexpr int kCsvColumnModel = 2;
QStringList reliabilityCsvCells(const ReliabilityRow &row);
// The rows as cells of the common CSV writer: texts as text, every other cell as a number.
QList<CsvRow> reliabilityCsvRows(const QList<ReliabilityRow> &rows);
QByteArray reliabilityCsv(const QList<ReliabilityRow> &rows, bool byModel = false,
                          CsvForm form = CsvForm::Spreadsheet);

// The lines that open the window's spreadsheet file, as the statistics window's exports open: what it
// holds, the period, the parameters of the run, and a blank line before the table.
QList<CsvRow> reliabilityExportTitleRows(const analysis::AnalysisParameters &parameters,
                                         const ReliabilitySettings &settings, bool byModel = false);
// Title lines, heading and rows in the spreadsheet form, written whole or not at all; false with the reason.
bool writeReliabilityCsvFile(const QString &path, const QList<CsvRow> &titleRows, const QList<ReliabilityRow> &rows,
                             bool byModel, QString &error);

// Sorts by a grid column in the cycle result's cell order (numbers by value, "14（当前周期偏短）" by
// its leading number); equal keys keep the run's order in either direction.
void sortReliabilityRows(QList<ReliabilityRow> &rows, int gridColumn, analysis::SortDirection direction);

} // namespace quorin::reliability
