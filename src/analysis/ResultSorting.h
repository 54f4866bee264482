#pragma once

#include "analysis/CycleStatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::analysis {

enum class SortDirection { Ascending, Descending };

// The captions of the key pick-list, in column order: the nine headings ("序号" … "是否受控").
QStringList cycleSortKeys();
// The column a key caption stands for; also accepts a field name ("ID" … "sk", any letter case).
std::optional<int> cycleSortColumn(const QString &key);

// Sorts the rows by the column, in the direction, in the cell order of every sorted table
// (quorin::compareCells: "9天" before "10天"). Rows whose keys are equal keep the order in
// which the run produced them (their ID), in either direction. A column outside 0..8 leaves the
// order as it is.
void SortResultTable(QList<CycleResultRow> &rows, int column, SortDirection direction);
// The same by key caption; a text that is none of the keys leaves the order as it is.
void SortResultTable(QList<CycleResultRow> &rows, const QString &key, SortDirection direction);

} // namespace quorin::analysis
