#pragma once

#include "db/OrderedSelection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace quorin::db {

// A read-only table model over a query that may return millions of rows: it counts once, reads
// the column names without fetching, and fetches rows by pages as a view asks for them, keeping a
// bounded number of pages. No item per cell, nothing sized over all rows.
//
// Given the key that orders the rows, a page is read from the nearest row whose key is known
// (the neighbouring page, or either end of the result, reading backwards from the end), so
// scrolling and jumping to the end never skip rows with a large OFFSET.
class LazySqlTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;
    static constexpr int kMaxCachedPages = 64;

    explicit LazySqlTableModel(QObject *parent = nullptr);

    // Binds the query; false (and the "查询错误: …" text in message) when it fails. On success the
    // message is the record count, as the executor reports a query.
    bool setQuery(const QSqlDatabase &database, const OrderedSelection &selection, QString &message);
    // A statement with its own order (or none) and no known key: pages are read by OFFSET.
    bool setQuery(const QSqlDatabase &database, const QString &statement, const QVariantList &values,
                  QString &message);
    void clear();

    const QStringList &columnNames() const { return m_columns; }
    // Heading texts shown instead of the column names (from a heading format string).
    void setHeadings(const QStringList &headings);
    QString headingText(int column) const;

    QVariant cellValue(int row, int column) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The "查询错误: …" text of the last page that could not be read; empty after a good read.
    const QString &fetchError() const { return m_fetchError; }

    // How many pages were read from the database so far, and the most rows one page read skipped
    // on the way (for tests and benchmarks).
    int pagesFetched() const { return m_pagesFetched; }
    qint64 largestSkip() const { return m_largestSkip; }

private:
    struct PageRead {
        bool backward = false; // from the end of the result or from a known row after the page
        qint64 anchorRow = -1; // the known row read from; -1: from an end of the result
        qint64 skip = 0;       // rows between the start of the read and the page
    };
    PageRead planRead(qint64 first, qint64 last) const;
    const QList<QVariantList> *page(int pageIndex) const;
    void rememberKeys(qint64 firstRow, const QList<QVariantList> &rows) const;
    void forgetResult();
    void showPagesAfterWait() const;

    QSqlDatabase m_database;
    OrderedSelection m_selection;
    QList<int> m_keyIndexes; // positions of the key columns in the result
    QString m_pageStatement; // OFFSET paging, when no key is known
    QStringList m_columns;
    QStringList m_headings;
    qint64 m_rowCount = 0;
    mutable QHash<int, QList<QVariantList>> m_pages;
    mutable QList<int> m_pageOrder; // least recently fetched first
    mutable QMap<qint64, QVariantList> m_knownKeys; // row → its key, first and last row of each page read
    mutable int m_pagesFetched = 0;
    mutable qint64 m_largestSkip = 0;
    mutable QString m_fetchError;
    mutable bool m_refreshAfterWait = false;
};

} // namespace quorin::db
