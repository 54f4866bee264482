#pragma once

#include "widgets/Grid.h"
#include "db/SqlExecutor.h"

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

namespace quorin::test {

// Every row of a table in 序号 order, to compare a table before and after an action.
inline QList<QVariantList> snapshot(const QString &table)
{
    QString message;
    // Table names are the test's own constants, never user input.
    const db::SqlOutcome outcome = db::ExecuteSql(QStringLiteral("select * from ") + table + QStringLiteral(" order by 序号"),
                                                  {}, message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    return outcome.records ? outcome.records->rows() : QList<QVariantList>{};
}

// A single number a query gives (a count).
inline qint64 scalar(const QString &statement, const QVariantList &values)
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(statement, values, message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}

inline qint64 recordsOfEquipment(const QString &number)
{
    return scalar(QStringLiteral("select count(*) from 故障登记表 where 设备编号 = ?"), {number});
}

inline qint64 recordsOfType(const QString &name)
{
    return scalar(QStringLiteral("select count(*) from 故障登记表 where 故障名称 = ?"), {name});
}

// Makes the deletion of one fault record fail, as a full disk or a lost lock would, so that a
// cascade breaks off in its middle.
inline void failWhenDeletingRecord(qint64 id)
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(
        QStringLiteral("CREATE TRIGGER injected_failure BEFORE DELETE ON 故障登记表 WHEN old.序号 = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
            .arg(id),
        {}, message);
    ASSERT_TRUE(outcome.ok) << message.toStdString();
}

// Mouse press at one data row (1-based), release at another: a plain click when both are equal.
inline void dragRows(ui::Grid *grid, int fromRow, int toRow, int column = 1)
{
    const auto centre = [&](int row) {
        const QModelIndex index = grid->model()->index(row - 1, column);
        grid->scrollTo(index);
        return QPointF(grid->visualRect(index).center());
    };
    QWidget *viewport = grid->viewport();
    const QPointF from = centre(fromRow);
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPointF to = centre(toRow);
    if (toRow != fromRow) {
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

inline void clickRow(ui::Grid *grid, int row)
{
    dragRows(grid, row, row);
}

} // namespace quorin::test
