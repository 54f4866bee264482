#pragma once

#include "db/CsvWriter.h"
#include "analysis/ResultSorting.h"
#include "reliability/ReliabilityRun.h"

#include <QList>
#include <QStringList>

#include <array>

namespace quorin::reliability {

// The result grid: 序号 then the fourteen figures, as the window, the report and the tests read them.
inline constexpr int kReliabilityGridColumns = 15;
QStringList reliabilityGridHeadings();
// Days with one decimal, hours with two, availability with four, β with three, η with one.
QStringList reliabilityGridCells(const ReliabilityRow &row);
inline constexpr std::array<int, kReliabilityGridColumns> kReliabilityColumnWidthsTwips = {
    600, 1800, 900, 800, 1100, 1200, 1200, 900, 800, 1000, 3600, 1300, 1300, 2200, 2400};

// The CLI's table: both fits, U, and every number with four decimals (whole counts as digits);
// an empty cell where a figure does not exist.
QStringList reliabilityCsvHeadings();
QStringList reliabilityCsvCells(const ReliabilityRow &row);
// The rows as cells of the common CSV writer: the fault type, the pattern and the trend as text, every
// other cell as a number.
QList<CsvRow> reliabilityCsvRows(const QList<ReliabilityRow> &rows);
QByteArray reliabilityCsv(const QList<ReliabilityRow> &rows, CsvForm form = CsvForm::Spreadsheet);

// Sorts by a grid column in the cycle result's cell order (numbers by value, "14（当前周期偏短）" by
// its leading number); equal keys keep the run's order in either direction.
void sortReliabilityRows(QList<ReliabilityRow> &rows, int gridColumn, analysis::SortDirection direction);

} // namespace quorin::reliability
