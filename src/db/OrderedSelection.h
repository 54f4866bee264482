#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quorin::db {

// A selection whose order is given by key columns of its result that together tell every row
// apart (say 日期 and 序号). Knowing the key lets a long result be read page by page from the
// last row seen, instead of skipping rows with a large OFFSET.
struct OrderedSelection {
    QString selection;       // SELECT … FROM … [WHERE …], without ORDER BY
    QVariantList values;     // bound to the selection's placeholders, in order
    QStringList keyColumns;  // in order of precedence; none: the selection is taken as it is
    bool descending = false; // every key column in the same direction

    // The selection with its ORDER BY, for reading it whole.
    QString orderedText() const;
    // How many rows the selection gives (an index that holds the filtered columns answers it).
    QString countText() const;
    // A page of the ordered selection: placeholders for the selection's values, then (fromKnownRow)
    // one per key column for the row read from, then LIMIT and OFFSET. Backward walks the order the
    // other way, from the end or from a known row after the page (the rows come back reversed).
    QString pageText(bool backward, bool fromKnownRow) const;
};

// A column name as an SQL identifier: in double quotes, inner quotes doubled.
QString quotedIdentifier(const QString &name);

// "ORDER BY a, b" (or "a DESC, b DESC"), with the key columns quoted; empty without keys.
QString orderByClause(const QStringList &keyColumns, bool descending);

} // namespace quorin::db
