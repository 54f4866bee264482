#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quorin::db {

// The materialised result of a query: column names, rows, an exact count and a cursor.
// Also built in memory (without a database) as the data source of a report.
class RecordSet {
public:
    RecordSet() = default;
    RecordSet(QStringList columnNames, QList<QVariantList> rows);

    const QStringList &columnNames() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Column position by name, letter case ignored; -1 when there is no such column.
    int columnIndex(const QString &name) const;

    qint64 recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QList<QVariantList> &rows() const { return m_rows; }

    // Cursor: starts on the first row (at the end when there is none).
    bool bof() const { return m_position < 0 || m_rows.isEmpty(); }
    bool eof() const { return m_position >= m_rows.size() || m_rows.isEmpty(); }
    void moveFirst() { m_position = 0; }
    void moveLast() { m_position = m_rows.size() - 1; }
    void moveNext() { if (m_position < m_rows.size()) ++m_position; }
    void movePrevious() { if (m_position >= 0) --m_position; }
    qint64 absolutePosition() const { return m_position; }

    // Values of the current row; an invalid QVariant off the rows or for an unknown column.
    QVariant value(int column) const;
    QVariant value(const QString &columnName) const;
    QString text(int column) const;
    QString text(const QString &columnName) const;

    // Random access, for grids and reports.
    QVariant value(qint64 row, int column) const;
    QString text(qint64 row, int column) const;

    void appendRow(QVariantList row);

    // How a stored value is shown as cell text: numbers without trailing zeros, nulls empty.
    static QString displayText(const QVariant &value);

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qint64 m_position = 0;
};

} // namespace quorin::db
