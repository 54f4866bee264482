#include "analysis/ResultSorting.h"

#include "db/TextHelpers.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace quorin::analysis {

namespace {

// True when the text begins (after blanks and an optional sign) with a decimal number.
bool startsWithNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i < text.size() && text[i] == u'.')
        ++i;
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

struct CellKey {
    bool number;
    double value;
};

CellKey cellKey(const QString &text)
{
    const bool number = startsWithNumber(text);
    return {number, number ? leadingNumber(text) : 0.0};
}

} // namespace

QStringList cycleSortKeys()
{
    return cycleResultHeadings();
}

std::optional<int> cycleSortColumn(const QString &key)
{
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

namespace {
// Numbers first, by value, then texts: one total order even when a column mixes the two, which a
// sort needs (numbers by value and everything else as text would not be transitive).
int compareKeys(const CellKey &a, const QString &left, const CellKey &b, const QString &right)
{
    if (a.number != b.number)
        return a.number ? -1 : 1;
    if (a.number && a.value != b.value)
        return a.value < b.value ? -1 : 1;
    return compareListText(left, right);
}
} // namespace

int compareResultCells(const QString &left, const QString &right)
{
    return compareKeys(cellKey(left), left, cellKey(right), right);
}

void SortResultTable(QList<CycleResultRow> &rows, int column, SortDirection direction)
{
    if (column < 0 || column >= CycleResultRow::kColumnCount || rows.size() < 2)
        return;
    const bool descending = direction == SortDirection::Descending;
    // Keys are computed once per row, not once per comparison.
    struct Entry {
        QString cell;
        CellKey key;
        qint64 production; // the row's ID; rows without a numeric ID after the others
        qsizetype position;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        bool numeric = false;
        const qint64 id = rows[i].ID.toLongLong(&numeric);
        const QString cell = rows[i].cell(column);
        entries.push_back({cell, cellKey(cell), numeric ? id : std::numeric_limits<qint64>::max(), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [descending](const Entry &a, const Entry &b) {
        const int order = compareKeys(a.key, a.cell, b.key, b.cell);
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
