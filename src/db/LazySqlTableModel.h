#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace quorin::db {

// A read-only table model over a query that may return millions of rows: it counts once, reads
// the column names without fetching, and fetches rows by pages as a view asks for them, keeping a
// bounded number of pages. No item per cell, nothing sized over all rows.
class LazySqlTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;
    static constexpr int kMaxCachedPages = 64;

    explicit LazySqlTableModel(QObject *parent = nullptr);

    // Binds the query; false (and the "查询错误: …" text in message) when it fails. On success the
    // message is the record count, as the executor reports a query.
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

    // How many pages were read from the database so far (for tests and benchmarks).
    int pagesFetched() const { return m_pagesFetched; }

private:
    const QList<QVariantList> *page(int pageIndex) const;
    void forgetResult();

    QSqlDatabase m_database;
    QString m_pageStatement;
    QVariantList m_values;
    QStringList m_columns;
    QStringList m_headings;
    qint64 m_rowCount = 0;
    mutable QHash<int, QList<QVariantList>> m_pages;
    mutable QList<int> m_pageOrder; // least recently fetched first
    mutable int m_pagesFetched = 0;
    mutable QString m_fetchError;
};

} // namespace quorin::db
