/*
 * Serves a view's cells from a query result read one page of kPageSize rows at a time. setQuery
 * resets the model, counts the rows once and takes the column names from a page of zero rows.
 * cellValue maps a cell to its page; page then returns the cached rows or plans a read with
 * planRead. After a read it keeps the keys of the page's first and last rows, so later pages can
 * be read starting next to them. Pages are dropped in the order they were fetched once
 * kMaxCachedPages are held. The const read paths change the mutable cache, the key map, the
 * counters and the error text.
 */
#include "db/LazySqlTableModel.h"

#include "db/BusyWait.h"
#include "db/RecordSet.h"
#include "db/SqlExecutor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace quorin::db {

LazySqlTableModel::LazySqlTableModel(QObject *parent) : QAbstractTableModel(parent) {}

bool LazySqlTableModel::setQuery(const QSqlDatabase &database, const QString &statement,
                                 const QVariantList &values, QString &message)
{
    return setQuery(database, OrderedSelection{statement, values, {}, false}, message);
}

bool LazySqlTableModel::setQuery(const QSqlDatabase &database, const OrderedSelection &selection,
                                 QString &message)
{
    // The reset brackets both success and failure, so a view never sees the old rows together with
    // new columns.
    beginResetModel();
    forgetResult();
    m_database = database;
    m_selection = selection;
    // Bound in this order: the selection's values, then LIMIT, then OFFSET. Key-less paging and
    // the column-name read at 390 both use it.
    m_pageStatement = QStringLiteral("SELECT * FROM (%1) AS 页 LIMIT ? OFFSET ?").arg(m_selection.orderedText());

    bool ok = false;
    const auto fail = [&](const QSqlError &error) { message = queryErrorMessage(error); };
    if (!database.isValid() || !database.isOpen()) {
        message = unopenedDatabaseMessage(database);
    } else {
        QSqlQuery count(database);
        count.setForwardOnly(true);
        // A statement that cannot be prepared (a damaged file, a missing table) says why; running
        // it anyway would only report that there is no query.
        const bool prepared = count.prepare(m_selection.countText());
        if (prepared) {
            for (const QVariant &value : m_selection.values)
                count.addBindValue(value);
        }
        // next() is needed because the count arrives as a single row that must be stepped onto
        // before value(0).
        if (prepared && count.exec() && count.next()) {
            m_rowCount = count.value(0).toLongLong();
            // Column names from a page of no rows: the statement is prepared, nothing is read.
            QSqlQuery names(database);
            names.setForwardOnly(true);
            names.prepare(m_pageStatement);
            for (const QVariant &value : m_selection.values)
                names.addBindValue(value);
            // LIMIT 0 OFFSET 0: the statement runs and reports its columns without returning a
            // row.
            names.addBindValue(0);
            names.addBindValue(0);
            if (names.exec()) {
                const QSqlRecord record = names.record();
                for (int i = 0; i < record.count(); ++i)
                    m_columns << record.fieldName(i);
                // Key positions are stored in keyColumns order, the same order in which page()
                // binds an anchor row's key values.
                for (const QString &key : m_selection.keyColumns) {
                    const int index = int(m_columns.indexOf(key));
                    if (index < 0) {
                        // A key the result does not hold cannot order the pages: read them by OFFSET.
                        qWarning("Lazy grid: key column %s is not in the result", qUtf8Printable(key));
                        m_keyIndexes.clear();
                        break;
                    }
                    m_keyIndexes << index;
                }
                // On success the message is the row count as text, e.g. "1520".
                message = QString::number(m_rowCount);
                ok = true;
            } else {
                fail(names.lastError());
            }
        } else {
            fail(count.lastError());
        }
    }
    // Any failure leaves an empty model, with no rows, columns or keys, rather than a half-set
    // result.
    if (!ok) {
        m_rowCount = 0;
        m_columns.clear();
        m_keyIndexes.clear();
    }
    endResetModel();
    return ok;
}

void LazySqlTableModel::clear()
{
    beginResetModel();
    forgetResult();
    endResetModel();
}

void LazySqlTableModel::forgetResult()
{
    m_pages.clear();
    m_pageOrder.clear();
    m_columns.clear();
    m_headings.clear();
    m_rowCount = 0;
    m_pageStatement.clear();
    m_selection = {};
    m_keyIndexes.clear();
    m_knownKeys.clear();
}

void LazySqlTableModel::setHeadings(const QStringList &headings)
{
    m_headings = headings;
    // Only when columns exist: with none, the range 0..-1 would be invalid.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

QString LazySqlTableModel::headingText(int column) const
{
    // Headings may be fewer than the columns. With 2 headings and 5 columns, columns 2 to 4 show
    // their column names.
    if (column >= 0 && column < m_headings.size())
        return m_headings[column];
    return column >= 0 && column < m_columns.size() ? m_columns[column] : QString();
}

// Picks whichever start leaves the fewest rows to skip: the start of the result (skip = first),
// its end read backward, the nearest known row after the page read backward, or the nearest known
// row before it read forward. With 10000 rows and page 39 (rows 9984–9999), the start skips 9984
// but the end skips 10000-1-9999 = 0. Only a strictly smaller skip replaces the current choice, so
// a tie keeps the earlier candidate.
LazySqlTableModel::PageRead LazySqlTableModel::planRead(qint64 first, qint64 last) const
{
    PageRead best{false, -1, first};
    const auto consider = [&best](const PageRead &read) {
        if (read.skip < best.skip)
            best = read;
    };
    // Without key columns, the only way to reach a page is by OFFSET from the start.
    if (m_keyIndexes.isEmpty())
        return best;
    consider({true, -1, m_rowCount - 1 - last});
    // upperBound gives the first known row after the page. For page 1 (rows 256–511) with row 512
    // known, the skip is 0.
    auto after = m_knownKeys.upperBound(last);
    if (after != m_knownKeys.cend())
        consider({true, after.key(), after.key() - last - 1});
    // Stepping back from lowerBound(first) gives the last known row before the page. For page 2
    // (rows 512–767) with row 511 known, the skip is 0.
    auto before = m_knownKeys.lowerBound(first);
    if (before != m_knownKeys.cbegin()) {
        --before;
        consider({false, before.key(), first - before.key() - 1});
    }
    return best;
}

void LazySqlTableModel::rememberKeys(qint64 firstRow, const QList<QVariantList> &rows) const
{
    if (m_keyIndexes.isEmpty() || rows.isEmpty())
        return;
    const auto keyOf = [this](const QVariantList &row) {
        QVariantList key;
        for (int index : m_keyIndexes)
            key << row.value(index);
        return key;
    };
    // Only a page's first and last rows are keyed, the rows planRead anchors on. A page of one row
    // stores a single entry.
    m_knownKeys.insert(firstRow, keyOf(rows.first()));
    m_knownKeys.insert(firstRow + rows.size() - 1, keyOf(rows.last()));
}

const QList<QVariantList> *LazySqlTableModel::page(int pageIndex) const
{
    auto found = m_pages.constFind(pageIndex);
    if (found != m_pages.constEnd())
        return &found.value();

    static const QList<QVariantList> unread;
    if (isWaitingForLock(m_database)) {
        // Asked by a repaint while this connection waits for another process's lock: it may not
        // be used now. The cells stay blank and are shown once the wait is over.
        showPagesAfterWait();
        return &unread;
    }

    // With 600 rows, page 2 covers rows 512 to 599: std::min caps the last page at the result's
    // end, giving 88 rows.
    const qint64 first = qint64(pageIndex) * kPageSize;
    const qint64 last = std::min<qint64>(first + kPageSize, m_rowCount) - 1;
    const PageRead read = planRead(first, last);
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    query.prepare(m_keyIndexes.isEmpty() ? m_pageStatement : m_selection.pageText(read.backward, read.anchorRow >= 0));
    for (const QVariant &value : m_selection.values)
        query.addBindValue(value);
    // The anchor row's key values go after the selection's values and before LIMIT and OFFSET.
    if (read.anchorRow >= 0) {
        for (const QVariant &value : m_knownKeys.value(read.anchorRow))
            query.addBindValue(value);
    }
    query.addBindValue(last - first + 1);
    query.addBindValue(read.skip);
    m_largestSkip = std::max(m_largestSkip, read.skip);
    QList<QVariantList> rows;
    const bool ok = query.exec();
    if (ok) {
        const int columns = int(m_columns.size());
        rows.reserve(kPageSize);
        while (query.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << engineNeutralValue(query.value(i));
            rows << std::move(row);
        }
    }
    ++m_pagesFetched;
    if (!ok || query.lastError().isValid()) {
        // Not kept: a page that could not be read (say, another process held the file past the
        // busy timeout) is read again when next shown instead of staying blank.
        m_fetchError = queryErrorMessage(query.lastError());
        return &unread;
    }
    // A backward read returns the page's rows last first; reversing them restores result order
    // before their keys are recorded against first.
    if (read.backward)
        std::reverse(rows.begin(), rows.end());
    m_fetchError.clear();
    rememberKeys(first, rows);
    // Eviction follows fetch order only: a cache hit at 498 does not move a page, so a page that
    // is often shown can still be dropped first.
    if (m_pageOrder.size() >= kMaxCachedPages)
        m_pages.remove(m_pageOrder.takeFirst());
    m_pageOrder << pageIndex;
    return &m_pages.insert(pageIndex, std::move(rows)).value();
}

void LazySqlTableModel::showPagesAfterWait() const
{
    if (m_refreshAfterWait)
        return;
    m_refreshAfterWait = true;
    // Queued: a wait lets only painting run, so this comes when the statement that waited is done.
    auto *self = const_cast<LazySqlTableModel *>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->m_refreshAfterWait = false;
            // The guard avoids building indexes into an empty model.
            if (self->rowCount() > 0 && self->columnCount() > 0)
                emit self->dataChanged(self->index(0, 0), self->index(self->rowCount() - 1, self->columnCount() - 1));
        },
        Qt::QueuedConnection);
}

QVariant LazySqlTableModel::cellValue(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size())
        return {};
    // Row 700 is page 2 at offset 188.
    const QList<QVariantList> *rows = page(row / kPageSize);
    const int offset = row % kPageSize;
    // A page that is waiting or failed is an empty list, and a short last page holds fewer rows
    // than kPageSize, so such cells come back empty.
    if (offset >= rows->size())
        return {};
    return (*rows)[offset].value(column);
}

QString LazySqlTableModel::cellText(int row, int column) const
{
    return RecordSet::displayText(cellValue(row, column));
}

int LazySqlTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Clamped to int because views count rows in int; rows beyond that are never shown.
    return int(std::min<qint64>(m_rowCount, std::numeric_limits<int>::max()));
}

int LazySqlTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LazySqlTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cellText(index.row(), index.column());
}

QVariant LazySqlTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return headingText(section);
    // Vertical headings number the rows from 1.
    return section + 1;
}

} // namespace quorin::db
