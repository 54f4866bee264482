/*
 * Turns a sort key into a result column, then reorders the rows by that column. SortResultTable
 * computes each row's cell order key once, sorts stably with compareCells, and breaks ties first
 * by production number and then by the original position. The key overload looks the column up and
 * sorts only when the key is known.
 */
#include "analysis/ResultSorting.h"

#include "db/TextHelpers.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace quorin::analysis {

QStringList cycleSortKeys()
{
    return cycleResultHeadings();
}

std::optional<int> cycleSortColumn(const QString &key)
{
    // Captions are matched exactly first. Field names are matched after that, ignoring letter
    // case, so "PJGZZQ" finds column 2.
    const int byCaption = int(cycleResultHeadings().indexOf(key));
    if (byCaption >= 0)
        return byCaption;
    const QStringList fields = cycleResultFieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

void SortResultTable(QList<CycleResultRow> &rows, int column, SortDirection direction)
{
    // A column outside 0..8 leaves the order as it is; fewer than two rows have nothing to order.
    if (column < 0 || column >= CycleResultRow::kColumnCount || rows.size() < 2)
        return;
    const bool descending = direction == SortDirection::Descending;
    // Keys are computed once per row, not once per comparison.
    struct Entry {
        QString cell;
        CellOrderKey key;
        qint64 production; // the row's ID; rows without a numeric ID after the others
        qsizetype position;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        bool numeric = false;
        // An ID such as "3" sorts as 3. An empty or non-numeric ID, like the blank row's, takes
        // the largest value and goes last among equal keys.
        const qint64 id = rows[i].ID.toLongLong(&numeric);
        const QString cell = rows[i].cell(column);
        entries.push_back({cell, cellOrderKey(cell), numeric ? id : std::numeric_limits<qint64>::max(), i});
    }
    // Only the cell comparison is reversed for descending. The production tie break stays
    // ascending in both directions, and the position tie break makes the order total.
    std::stable_sort(entries.begin(), entries.end(), [descending](const Entry &a, const Entry &b) {
        const int order = compareCells(a.key, a.cell, b.key, b.cell);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        if (a.production != b.production)
            return a.production < b.production;
        return a.position < b.position;
    });
    QList<CycleResultRow> sorted;
    sorted.reserve(rows.size());
    for (const Entry &entry : entries)
        sorted.append(std::move(rows[entry.position]));
    rows = std::move(sorted);
}

void SortResultTable(QList<CycleResultRow> &rows, const QString &key, SortDirection direction)
{
    if (const std::optional<int> column = cycleSortColumn(key))
        SortResultTable(rows, *column, direction);
}

} // namespace quorin::analysis
