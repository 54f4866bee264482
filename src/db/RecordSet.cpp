/*
 * Holds a query result or an in-memory table as column names plus rows of QVariant cells, with a
 * cursor position. Every cursor read goes through the bounds-checked random-access value(row,
 * column), and every text read goes through displayText(). Column lookup by name is a linear,
 * case-insensitive scan.
 */
#include "db/RecordSet.h"

#include "db/TextHelpers.h"

namespace quorin::db {

RecordSet::RecordSet(QStringList columnNames, QList<QVariantList> rows)
    : m_columns(std::move(columnNames)), m_rows(std::move(rows))
{
}

int RecordSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // The first match wins, so with duplicate names differing only in case the earlier column
        // is used.
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordSet::value(qint64 row, int column) const
{
    // A cursor moved before the first row (-1) or past the last row lands here and reads as an
    // invalid QVariant, not a crash.
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &cells = m_rows[row];
    if (column < 0 || column >= cells.size())
        return {};
    return cells[column];
}

QString RecordSet::text(qint64 row, int column) const
{
    return displayText(value(row, column));
}

QVariant RecordSet::value(int column) const
{
    return value(m_position, column);
}

QVariant RecordSet::value(const QString &columnName) const
{
    // An unknown name gives -1 from columnIndex(), which the column bounds check turns into an
    // invalid QVariant.
    return value(m_position, columnIndex(columnName));
}

QString RecordSet::text(int column) const
{
    return displayText(value(column));
}

QString RecordSet::text(const QString &columnName) const
{
    return displayText(value(columnName));
}

void RecordSet::appendRow(QVariantList row)
{
    m_rows.append(std::move(row));
}

QString RecordSet::displayText(const QVariant &value)
{
    // Both a missing cell and an SQL null show as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatTotal(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return formatWholeNumber(value.toLongLong());
    default:
        return value.toString();
    }
}

} // namespace quorin::db
