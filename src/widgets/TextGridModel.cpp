/*
 * Holds the headings, optional heading tips and rows of text, with m_columns as the shown column
 * count. Rows may be shorter than the column count; missing cells read as empty. Setters grow the
 * grid on demand. Column changes go through a model reset; row count changes go through insert and
 * remove notices. sortRows works with a caller's three-way comparison.
 */
#include "widgets/TextGridModel.h"

#include <algorithm>

namespace quorin::ui {

TextGridModel::TextGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void TextGridModel::reset(const QStringList &headings, QList<QStringList> rows)
{
    beginResetModel();
    m_headings = headings;
    m_headingToolTips.clear();
    m_rows = std::move(rows);
    // The column count follows the headings, even when rows hold more or fewer cells.
    m_columns = int(headings.size());
    endResetModel();
}

void TextGridModel::setDataRowCount(int rows)
{
    // Negative counts become 0. Added rows are empty lists, read as empty cells.
    rows = std::max(0, rows);
    const int have = int(m_rows.size());
    if (rows < have) {
        beginRemoveRows({}, rows, have - 1);
        m_rows.resize(rows);
        endRemoveRows();
    } else if (rows > have) {
        beginInsertRows({}, have, rows - 1);
        m_rows.resize(rows);
        endInsertRows();
    }
}

void TextGridModel::setColumns(int columns)
{
    columns = std::max(0, columns);
    // Returns early when the count is unchanged, because a reset clears the view's selection and
    // current cell.
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    // Only headings follow the count. Cells past it stay in the rows but are not shown.
    m_headings.resize(columns);
    endResetModel();
}

void TextGridModel::setHeading(int column, const QString &text)
{
    if (column < 0)
        return;
    if (column >= m_columns)
        setColumns(column + 1);
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TextGridModel::setHeadingToolTip(int column, const QString &text)
{
    if (column < 0)
        return;
    if (column >= m_columns)
        setColumns(column + 1);
    // The tips list is sized only once a tip is set, so it may be shorter than the columns.
    if (m_headingToolTips.size() < m_columns)
        m_headingToolTips.resize(m_columns);
    m_headingToolTips[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString TextGridModel::heading(int column) const
{
    // value() gives an empty string for a column out of range.
    return m_headings.value(column);
}

QString TextGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(column);
}

void TextGridModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    if (column >= m_columns)
        setColumns(column + 1);
    // Writing past the end adds every row up to this one, as empty rows.
    if (row >= m_rows.size())
        setDataRowCount(row + 1);
    QStringList &cells = m_rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void TextGridModel::insertDataRow(int row, const QStringList &cells)
{
    // Row -1 becomes 0, and row 99 on 3 rows becomes 3, which appends.
    row = std::clamp(row, 0, int(m_rows.size()));
    // A longer row adds columns; a shorter one keeps the count and reads the rest as empty.
    if (cells.size() > m_columns)
        setColumns(int(cells.size()));
    beginInsertRows({}, row, row);
    m_rows.insert(row, cells);
    endInsertRows();
}

void TextGridModel::clearCells()
{
    beginResetModel();
    // Keeps row and column counts; only texts and tips are dropped.
    for (QString &heading : m_headings)
        heading.clear();
    m_headingToolTips.clear();
    for (QStringList &cells : m_rows)
        cells = QStringList();
    endResetModel();
}

void TextGridModel::sortRows(int first, int last, int column, bool ascending,
                             int (*compare)(const QString &, const QString &))
{
    first = std::max(first, 0);
    // Clamped to existing rows: first 0 and last 10 on 5 rows sort rows 0..4. A range of one row
    // or none returns early.
    last = std::min(last, int(m_rows.size()) - 1);
    if (first >= last)
        return;
    emit layoutAboutToBeChanged();
    std::stable_sort(m_rows.begin() + first, m_rows.begin() + last + 1,
                     [&](const QStringList &a, const QStringList &b) {
                         const int order = compare(a.value(column), b.value(column));
                         // Descending flips the test rather than the range, so the stable sort
                         // still keeps equal keys in order.
                         return ascending ? order < 0 : order > 0;
                     });
    emit layoutChanged();
}

int TextGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cell(index.row(), index.column());
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A tip is returned only when set and non-empty. Otherwise the role is not DisplayRole, and
    // nothing is returned.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && !m_headingToolTips.value(section).isEmpty())
        return m_headingToolTips.value(section);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return heading(section);
    // Vertical sections are numbered from 1.
    return section + 1;
}

} // namespace quorin::ui
