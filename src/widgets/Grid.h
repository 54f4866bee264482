#pragma once

#include "db/DataStore.h"
#include "db/OrderedSelection.h"
#include "db/RecordSet.h"

#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QTableView>
#include <QVariantList>

namespace quorin::db {
class LazySqlTableModel;
}

namespace quorin::ui {

class TextGridModel;

// The one grid of the program: a table view over either a grid of text cells (filled cell by cell
// or from a record set) or a lazy query model for results that may be millions of rows long.
//
// Rows are addressed as the windows think of them: row 0 is the heading row, data rows start at 1,
// so rows() is 1 + the number of data rows. Columns count from 0.
class Grid : public QTableView {
    Q_OBJECT
public:
    static inline const QColor kStripeColour{128, 255, 128};

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // One row per record below the heading row, the record set's column names as headings.
    void bindRecordSet(const db::RecordSet &records);
    // A query shown lazily (read-only): counted once, read by pages as the view scrolls. False with
    // the "查询错误: …" text in message when it fails (the grid then shows the heading row only).
    bool bindQuery(const QString &statement, const QVariantList &values, QString &message,
                   const QSqlDatabase &database);
    // The same, read by pages from the last row seen along the selection's key (fast at any depth).
    bool bindQuery(const db::OrderedSelection &selection, QString &message, const QSqlDatabase &database);
    bool isLazy() const;

    // Headings separated by "|"; each column becomes just wide enough for its heading text.
    void setFormatString(const QString &format);
    // Width a column needs for a heading text, blanks included.
    int headingWidth(const QString &heading) const;
    // Widens every column to the widest text it holds (a grid filled cell by cell with a few rows:
    // a preview, a list of reasons), so that no value is cut.
    void widenColumnsToTexts();

    int rows() const;
    // The cell setters below change a grid of cells. On a grid bound to a query they change
    // nothing (and say so in the log): bindRecordSet makes it a grid of cells first.
    void setRows(int rows); // a smaller count removes rows at the end; 1 leaves the heading row
    int cols() const;
    void setCols(int cols);
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;

    QString text(int row, int column) const;
    // The cell's value as the data holds it (a number stays a number), not its shown text.
    QVariant value(int row, int column) const;
    // The whole text of a cell too long for its column (drawn with an ellipsis); empty otherwise.
    QString cellToolTip(int row, int column) const;
    void setText(int row, int column, const QString &text);
    void insertRow(int row, const QStringList &cells);
    void clearCells(); // empties every cell, headings included
    // A heading's one-line explanation, shown when the pointer rests on it.
    void setHeadingToolTip(int column, const QString &text);
    QString headingToolTip(int column) const;

    // Current cell and the selection's far corner (where a mouse selection ended).
    void setCurrentCell(int row, int column);
    int currentRowNumber() const;
    int currentColumnNumber() const;
    void setSelectionEnd(int row, int column);
    int selectionEndRow() const;
    // The highlighted data row: the current one when it is selected, else the first selected; 0
    // when nothing is selected.
    int highlightedRow() const;

    void setSelectWholeRows(bool whole);
    // Odd data rows light green, even rows white, drawn per visible row.
    void setStriped(bool striped);
    bool isStriped() const { return m_striped; }
    // Column 0 drawn as a heading column (and left out of the stripes).
    void setFixedFirstColumn(bool fixed);
    bool hasFixedFirstColumn() const { return m_fixedFirstColumn; }
    // A whole data row drawn in a colour of its own (over the stripes); an invalid colour removes it.
    // The colours stay with the row numbers until cleared (clear them when refilling the grid).
    void setRowColour(int row, const QColor &colour);
    void clearRowColours();
    // The colour a data cell is drawn with (for tests and printing).
    QColor cellBackground(int row, int column) const;

    // Sorts the data rows first..last by a column in the cell order of every sorted table
    // (quorin::compareCells: "9天" before "10天"); whole rows move together,
    // equal keys keep their order.
    void sortRows(int firstRow, int lastRow, int column, Qt::SortOrder order);

    void setBusy(bool busy);
    void redraw();

signals:
    void cellClicked(int row, int column);
    // A mouse selection ended (a click or a drag released), on this cell.
    void selectionEnded(int row, int column);
    // The highlighted (selected) data row changed, by mouse or keyboard; 0 when none is.
    void highlightedRowChanged(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool acceptsCellChanges() const;

    TextGridModel *m_cells = nullptr;
    db::LazySqlTableModel *m_lazy = nullptr;
    QHash<int, QColor> m_rowColours;
    bool m_striped = false;
    bool m_fixedFirstColumn = false;
    int m_selectionEndRow = 0;
    int m_selectionEndColumn = 0;
};

} // namespace quorin::ui
