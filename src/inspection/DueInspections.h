#pragma once

#include "db/RecordSet.h"
#include "inspection/DueComputation.h"
#include "inspection/DueParameters.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace quorin::inspection {

struct DueResult {
    bool ok = false;
    QString message;      // "查询错误: …" when a statement failed
    QList<DueRow> rows;   // listed rows only (overdue, today, upcoming), in list order
    qint64 pairs = 0;     // equipment × fault type pairs with something to say, listed or not
    qint64 monitoringPairs = 0; // listed or not, pairs of types without wear-out that would be due

    qint64 count(DueStatus status) const;
    // Something is overdue or due today: what makes the window open by itself.
    bool needsAttention() const;
};

// The due inspections on a connection: the records of the look-back window are read once (bound
// dates, on the date index), grouped per equipment and fault type as the data file compares them
// (ASCII letter case ignored), merged into failures, and each pair with enough failures gets its
// interval, expected next failure, inspect-by date and status. Fault type fits use every pair of
// the type, whatever the filter; the filter only chooses the rows.
DueResult findDueInspections(const QSqlDatabase &database, const DueParameters &parameters,
                             const DueFilter &filter = {});

// The same on a connection of its own to `location` (a data file or a server URL), for a thread
// other than the window's: a connection belongs to the thread that opened it.
DueResult findDueInspectionsAt(const QString &location, const DueParameters &parameters, const DueFilter &filter = {});

// The statement that reads the look-back window (bound: first day, today). Exposed for its plan.
QString dueRecordStatement();

// The records of one pair, newest first: 序号, 日期, 班次, 故障时间, 故障次数. False with the
// "查询错误: …" text in message when the statement fails.
bool pairHistory(const QSqlDatabase &database, const QString &equipmentNo, const QString &faultType,
                 db::RecordSet &records, QString &message);
QString pairHistoryStatement();

} // namespace quorin::inspection
