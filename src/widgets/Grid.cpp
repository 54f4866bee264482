/*
 * Shows one of two models in a table view and translates between the grid's numbering (row 0 is
 * the heading row, data rows from 1) and the models' 0-based rows. A grid of text cells is filled
 * by bindRecordSet or by the cell setters. bindQuery switches to the lazy query model and empties
 * the other model on the way. While the query model is shown, the cell setters are refused. The
 * delegate asks the grid for each visible cell's background as it paints. Press, click and release
 * events keep the far corner of the selection in m_selectionEndRow and m_selectionEndColumn.
 */
#include "widgets/Grid.h"

#include "db/TextHelpers.h"
#include "widgets/TextGridModel.h"
#include "widgets/Twips.h"

#include "db/LazySqlTableModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "widgets/CellStyle.h"
#include <QToolTip>

namespace quorin::ui {

namespace {

// Paints the stripes and the fixed column per visible cell; the models know nothing of colours.
class GridDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid so it goes with it; the grid pointer is kept to ask for colours at
    // every paint.
    explicit GridDelegate(Grid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The model's row is 0-based while cellBackground uses grid numbering, so model row 0 is
        // asked for as row 1.
        const QColor background = m_grid->cellBackground(index.row() + 1, index.column());
        // An invalid colour means no colour of the grid's own, so the style's drawing, selection
        // included, is left alone.
        if (background.isValid()) {
            option->backgroundBrush = background;
            // The theme's text colour may be light: on a fixed colour, the one that reads.
            option->palette.setColor(QPalette::Text, readableTextOn(background));
        }
        // Text that isFigureText accepts is right-aligned so that figures line up; other text
        // keeps the default alignment.
        if (isFigureText(option->text))
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    Grid *m_grid;
};

} // namespace

Grid::Grid(QWidget *parent)
    : QTableView(parent), m_cells(new TextGridModel(this)), m_lazy(new db::LazySqlTableModel(this))
{
    // A new grid shows the cell model; bindQuery swaps in the lazy model later.
    setModel(m_cells);
    setItemDelegate(new GridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    // No fixed column: data only; rows keep one height, never sized over all rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font's line height plus 6 pixels (a 17-pixel line gives 23-pixel
    // rows). Fixed mode keeps the view from measuring each row of a long query result.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Both click and press store the corner in grid numbering (model row + 1), but only a click is
    // passed on as cellClicked.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        m_selectionEndRow = index.row() + 1;
        m_selectionEndColumn = index.column();
        emit cellClicked(index.row() + 1, index.column());
    });
    // A press comes before any drag, so the corner is set even when no click follows.
    connect(this, &QTableView::pressed, this, [this](const QModelIndex &index) {
        m_selectionEndRow = index.row() + 1;
        m_selectionEndColumn = index.column();
    });
}

Grid::~Grid() = default;

bool Grid::isLazy() const
{
    // Which model the view shows is the only thing that decides lazy mode.
    return model() == m_lazy;
}

bool Grid::acceptsCellChanges() const
{
    if (!isLazy())
        return true;
    // Swapping in an empty grid of cells would silently drop the query's rows.
    qWarning("Grid %s: a cell change on a query's rows is ignored", qPrintable(objectName()));
    return false;
}

// Every record is copied to text through records.text first, so the model swap and reset below
// happen in one step.
void Grid::bindRecordSet(const db::RecordSet &records)
{
    QList<QStringList> rows;
    rows.reserve(records.recordCount());
    for (qint64 r = 0; r < records.recordCount(); ++r) {
        QStringList cells;
        cells.reserve(records.columnCount());
        for (int c = 0; c < records.columnCount(); ++c)
            cells << records.text(r, c);
        rows << std::move(cells);
    }
    // Leaving query mode clears the lazy model before the cells are shown again. A grid already
    // showing cells skips both steps.
    if (model() != m_cells) {
        m_lazy->clear();
        setModel(m_cells);
    }
    // reset replaces headings, heading tips and rows together, and sets the column count to the
    // number of column names.
    m_cells->reset(records.columnNames(), std::move(rows));
    // Row 0 stands for no selection end; the column is left as it was.
    m_selectionEndRow = 0;
}

bool Grid::bindQuery(const QString &statement, const QVariantList &values, QString &message,
                     const QSqlDatabase &database)
{
    // Wraps the statement and its values in an OrderedSelection whose remaining fields are empty
    // and false, then takes the path below.
    return bindQuery(db::OrderedSelection{statement, values, {}, false}, message, database);
}

bool Grid::bindQuery(const db::OrderedSelection &selection, QString &message, const QSqlDatabase &database)
{
    // Entering query mode empties the cell model of headings and rows, so no stale cells sit
    // behind the query.
    if (model() != m_lazy) {
        m_cells->reset({}, {});
        setModel(m_lazy);
    }
    m_selectionEndRow = 0;
    // The lazy model is shown before the query runs, so it stays shown when setQuery fails; the
    // result and message come straight from setQuery.
    return m_lazy->setQuery(database, selection, message);
}

int Grid::headingWidth(const QString &heading) const
{
    const QFontMetrics metrics(horizontalHeader()->font());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // Text advance plus a header margin on each side plus 2. For example, 40 pixels of text and a
    // margin of 4 give 50.
    return metrics.horizontalAdvance(heading) + 2 * margin + 2;
}

void Grid::widenColumnsToTexts()
{
    const QFontMetrics cellMetrics(font());
    // Room around cell text: twice the focus-frame margin plus 8. A margin of 2 gives 12.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    for (int column = 0; column < cols(); ++column) {
        // The column's current width is the starting point, so this only widens. Row 0 is measured
        // in the header font.
        int width = std::max(columnWidth(column), headingWidth(text(0, column)));
        // Reads every data row through text(), from whichever model is shown.
        for (int row = 1; row < rows(); ++row)
            width = std::max(width, cellMetrics.horizontalAdvance(text(row, column)) + margin);
        setColumnWidth(column, width);
    }
}

void Grid::setFormatString(const QString &format)
{
    // "名称|数量" gives two headings. An empty format gives one empty heading, because split keeps
    // empty parts.
    const QStringList headings = format.split(u'|');
    if (isLazy()) {
        m_lazy->setHeadings(headings);
    } else {
        // The column count only grows here; columns past the format's count keep their headings.
        if (m_cells->columnCount() < headings.size())
            m_cells->setColumns(int(headings.size()));
        for (int c = 0; c < headings.size(); ++c)
            m_cells->setHeading(c, headings[c]);
    }
    // In both modes each named column is set to its heading's width, which also narrows a column
    // that was wider.
    for (int c = 0; c < headings.size(); ++c)
        setColumnWidth(c, headingWidth(headings[c]));
}

int Grid::rows() const
{
    // Five data rows give 6, and an empty model gives 1 (the heading row alone).
    return 1 + model()->rowCount();
}

void Grid::setRows(int rows)
{
    if (!acceptsCellChanges())
        return;
    // Converts to data rows, so setRows(1) leaves none; the model clamps a negative count to 0.
    m_cells->setDataRowCount(rows - 1);
}

int Grid::cols() const
{
    return model()->columnCount();
}

void Grid::setCols(int cols)
{
    if (!acceptsCellChanges())
        return;
    m_cells->setColumns(cols);
}

void Grid::setColumnWidthTwips(int column, int twips)
{
    setColumnWidth(column, twipsToPixelsX(twips, this));
}

int Grid::columnWidthTwips(int column) const
{
    return pixelsToTwipsX(columnWidth(column), this);
}

QString Grid::text(int row, int column) const
{
    // Row 0 reads the heading; row n reads data row n - 1 of whichever model is shown.
    if (row == 0)
        return isLazy() ? m_lazy->headingText(column) : m_cells->heading(column);
    return isLazy() ? m_lazy->cellText(row - 1, column) : m_cells->cell(row - 1, column);
}

QVariant Grid::value(int row, int column) const
{
    if (row == 0)
        return text(0, column);
    // The cell model holds only strings, so a number stays a number only when it comes from the
    // lazy model.
    return isLazy() ? m_lazy->cellValue(row - 1, column) : QVariant(m_cells->cell(row - 1, column));
}

QString Grid::cellToolTip(int row, int column) const
{
    // The heading row and any cell out of range get no tip.
    if (row < 1 || row >= rows() || column < 0 || column >= cols())
        return {};
    const QString shown = text(row, column);
    // The delegate's margins around the text, as it draws a cell.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // A tip is given only when text plus margins overflows the column. Text of 120 pixels with a
    // margin of 6 in a 100-pixel column returns the whole text.
    return fontMetrics().horizontalAdvance(shown) + margin > columnWidth(column) ? shown : QString();
}

void Grid::setText(int row, int column, const QString &text)
{
    if (!acceptsCellChanges())
        return;
    // setHeading and setCell grow the model's columns and rows when the cell lies beyond them.
    if (row == 0)
        m_cells->setHeading(column, text);
    else
        m_cells->setCell(row - 1, column, text);
}

void Grid::setHeadingToolTip(int column, const QString &text)
{
    // Always stored on the cell model; headingToolTip reads whichever model is shown.
    m_cells->setHeadingToolTip(column, text);
}

QString Grid::headingToolTip(int column) const
{
    return model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
}

void Grid::insertRow(int row, const QStringList &cells)
{
    if (!acceptsCellChanges())
        return;
    // Converted to a data row. The model clamps the position into 0..row count, so a number past
    // the end appends.
    m_cells->insertDataRow(row - 1, cells);
}

void Grid::clearCells()
{
    if (!acceptsCellChanges())
        return;
    // Empties texts but keeps the row and column counts.
    m_cells->clearCells();
}

void Grid::setCurrentCell(int row, int column)
{
    // The heading row can't be current, so 0 and below change nothing.
    if (row < 1)
        return;
    setCurrentIndex(model()->index(row - 1, column));
}

int Grid::currentRowNumber() const
{
    const QModelIndex index = currentIndex();
    // Returns 0 when there is no current cell, which is the grid's "no row".
    return index.isValid() ? index.row() + 1 : 0;
}

int Grid::currentColumnNumber() const
{
    const QModelIndex index = currentIndex();
    // Column 0 is also returned when there is no current cell.
    return index.isValid() ? index.column() : 0;
}

void Grid::setSelectionEnd(int row, int column)
{
    m_selectionEndRow = row;
    m_selectionEndColumn = column;
    const QModelIndex from = currentIndex();
    // An out-of-range end gives an invalid index. The selection is then left unchanged, but the
    // end is still recorded above.
    const QModelIndex to = model()->index(row - 1, column);
    if (from.isValid() && to.isValid())
        selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
}

int Grid::selectionEndRow() const
{
    return m_selectionEndRow;
}

void Grid::setSelectWholeRows(bool whole)
{
    setSelectionBehavior(whole ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void Grid::setStriped(bool striped)
{
    m_striped = striped;
    // Colours are worked out at paint time, so a repaint is enough to apply the change.
    viewport()->update();
}

void Grid::setRowColour(int row, const QColor &colour)
{
    // Keyed by grid row number, so a colour stays with the number when rows are sorted or
    // inserted.
    if (colour.isValid())
        m_rowColours.insert(row, colour);
    else
        m_rowColours.remove(row);
    viewport()->update();
}

void Grid::clearRowColours()
{
    m_rowColours.clear();
    viewport()->update();
}

void Grid::setFixedFirstColumn(bool fixed)
{
    m_fixedFirstColumn = fixed;
    viewport()->update();
}

// Precedence: fixed column first, then a row's own colour, then stripes. For example, row 3 with a
// row colour still draws column 0 in the Button colour when the first column is fixed.
QColor Grid::cellBackground(int row, int column) const
{
    if (row < 1)
        return {};
    if (m_fixedFirstColumn && column == 0)
        return palette().color(QPalette::Button);
    if (const auto found = m_rowColours.constFind(row); found != m_rowColours.constEnd())
        return *found;
    if (!m_striped)
        return {};
    // Row 1 is drawn green and row 2 white, counting data rows from 1.
    return row % 2 == 1 ? kStripeColour : QColor(Qt::white);
}

void Grid::sortRows(int firstRow, int lastRow, int column, Qt::SortOrder order)
{
    if (!acceptsCellChanges())
        return;
    // Converts to model rows and sorts with compareCells as the three-way order.
    m_cells->sortRows(firstRow - 1, lastRow - 1, column, order == Qt::AscendingOrder, compareCells);
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class runs first so that the current index reflects the release.
    QTableView::mouseReleaseEvent(event);
    // A drag ends on another row than it began and the view reports no click for it: the end of
    // the selection is where the current cell ended up.
    const QModelIndex index = currentIndex();
    // Right and middle releases, and releases with no current cell, leave the corner alone.
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    m_selectionEndRow = index.row() + 1;
    m_selectionEndColumn = index.column();
    emit selectionEnded(m_selectionEndRow, m_selectionEndColumn);
}

void Grid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Emitted after every selection change, even when the highlighted row stays the same.
    QTableView::selectionChanged(selected, deselected);
    emit highlightedRowChanged(highlightedRow());
}

int Grid::highlightedRow() const
{
    const QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return 0;
    const QModelIndex current = currentIndex();
    // The current cell wins when it is selected. Otherwise the first index the selection model
    // lists is used.
    if (current.isValid() && selection->isSelected(current))
        return current.row() + 1;
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

bool Grid::viewportEvent(QEvent *event)
{
    // Every tooltip event on the viewport is handled here. Returning true keeps the base view from
    // showing model tips.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? cellToolTip(index.row() + 1, index.column()) : QString();
        // Hiding on an empty tip keeps a previous cell's tip from staying up.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    return QTableView::viewportEvent(event);
}

void Grid::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void Grid::redraw()
{
    viewport()->update();
    // The header draws in a viewport of its own, so it is repainted separately.
    horizontalHeader()->viewport()->update();
}

} // namespace quorin::ui
