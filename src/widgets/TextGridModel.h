#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace quorin::ui {

// A small grid of text cells filled cell by cell or from a record set (equipment lists, rankings,
// result tables). Large query results use db::LazySqlTableModel instead.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextGridModel(QObject *parent = nullptr);

    void reset(const QStringList &headings, QList<QStringList> rows);
    void setDataRowCount(int rows);
    void setColumns(int columns);
    void setHeading(int column, const QString &text);
    QString heading(int column) const;
    // What a heading means, shown when the pointer rests on it.
    void setHeadingToolTip(int column, const QString &text);
    const QStringList &headings() const { return m_headings; }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void insertDataRow(int row, const QStringList &cells);
    void clearCells();
    // Stable sort of rows [first, last] by one column with a three-way comparison.
    void sortRows(int first, int last, int column, bool ascending, int (*compare)(const QString &, const QString &));
    const QList<QStringList> &dataRows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    QStringList m_headingToolTips;
    QList<QStringList> m_rows;
    int m_columns = 0;
};

} // namespace quorin::ui
