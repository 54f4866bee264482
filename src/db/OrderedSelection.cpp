/*
 * Wraps a caller's SELECT in SQL text: the whole ordered selection, its row count, and pages read
 * by OFFSET alone or after a known key row. Trailing blanks and a semicolon are stripped first, so
 * the text can sit inside a subquery or before ORDER BY. Only quoted column names are spliced in;
 * values stay placeholders.
 */
#include "db/OrderedSelection.h"

namespace quorin::db {

namespace {

// The selection as a subquery or with an ORDER BY after it: no trailing blanks or semicolon.
QString body(const QString &selection)
{
    QString text = selection.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    return text;
}

} // namespace

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    // A name like a"b becomes "a""b", so a quote inside the name cannot end the identifier.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString orderByClause(const QStringList &keyColumns, bool descending)
{
    if (keyColumns.isEmpty())
        return {};
    QStringList terms;
    for (const QString &column : keyColumns) {
        terms << quotedIdentifier(column) + (descending ? QStringLiteral(" DESC") : QString());
    }
    return QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString OrderedSelection::orderedText() const
{
    const QString order = orderByClause(keyColumns, descending);
    return order.isEmpty() ? body(selection) : body(selection) + u' ' + order;
}

QString OrderedSelection::countText() const
{
    return QStringLiteral("SELECT count(*) FROM (%1) AS 全部").arg(body(selection));
}

QString OrderedSelection::pageText(bool backward, bool fromKnownRow) const
{
    if (keyColumns.isEmpty())
        return QStringLiteral("SELECT * FROM (%1) AS 页 LIMIT ? OFFSET ?").arg(body(selection));
    // Backward flips the direction: ascending keys walked backward sort DESC and compare with <,
    // giving the rows just before the known one, nearest first.
    const bool walkDescending = descending != backward;
    QString text = QStringLiteral("SELECT * FROM (%1) AS 页").arg(body(selection)); // a server wants the name
    if (fromKnownRow) {
        QStringList columns;
        QStringList placeholders;
        for (const QString &key : keyColumns) {
            columns << quotedIdentifier(key);
            placeholders << QStringLiteral("?");
        }
        // The row comparison (a,b) > (?,?) follows key precedence as ORDER BY does. With keys 日期,
        // 序号, reading resumes right after the last row seen, even inside one date.
        text += QStringLiteral(" WHERE (%1) %2 (%3)")
                    .arg(columns.join(u','), walkDescending ? QStringLiteral("<") : QStringLiteral(">"),
                         placeholders.join(u','));
    }
    return text + u' ' + orderByClause(keyColumns, walkDescending) + QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace quorin::db
