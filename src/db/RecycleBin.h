#pragma once

#include "db/AuditLog.h"
#include "db/OrderedSelection.h"
#include "db/RecordSet.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quorin::db {

// Every deletion moves its rows, in its own transaction, into the bin tables (HistorySchema.h) as
// one batch; a batch is restored whole or removed for good.

// One deletion being made, inside the caller's transaction: start() writes the batch row, move()
// copies rows into the bin and deletes them, finish() writes the batch's row count and the audit
// row. A failure anywhere leaves the caller to roll everything back.
class BinBatch {
public:
    static std::optional<BinBatch> start(const QSqlDatabase &database, const QString &operation, const QString &object,
                                         QString &message);

    // Moves the rows of `table` (a binned table) that `condition` selects ("设备编号 = ?": the
    // caller's own constant text; values bound). Nothing on failure.
    std::optional<qint64> move(const QString &table, const QString &condition, const QVariantList &values,
                               QString &message);
    // The batch's row count and the audit row ("回收站批次 N" + details).
    bool finish(const QString &details, QString &message);

    qint64 id() const { return m_id; }
    qint64 rows() const { return m_rows; }
    const Actor &actor() const { return m_actor; }

private:
    BinBatch(QSqlDatabase database, qint64 id, Actor actor, QString operation, QString object);

    QSqlDatabase m_database;
    qint64 m_id = 0;
    Actor m_actor;
    QString m_operation;
    QString m_object;
    qint64 m_rows = 0;
};

// "（可在回收站恢复）", the end of every deletion message.
QString restorableSuffix();

struct BinBatchInfo {
    qint64 id = 0;
    QString time;
    QString user;
    QString workstation;
    QString operation;
    QString object;
    qint64 rows = 0;
};

// The batches, newest first.
std::optional<QList<BinBatchInfo>> listBinBatches(const QSqlDatabase &database, QString &message);
inline constexpr const char *kBinListColumns = "批次,时间,用户,工作站,操作,行数";

// A batch's rows of one binned table, ordered by 序号, with the table's own columns and the bin's four.
OrderedSelection binBatchSelection(const QString &table, qint64 batch);
// How many rows of each binned table the batch holds, in binnedTables() order.
std::optional<QList<qint64>> binBatchTableRows(const QSqlDatabase &database, qint64 batch, QString &message);

enum class BinRestoreOutcome { Restored, NotFound, Refused, Failed };
struct BinRestoreResult {
    BinRestoreOutcome outcome = BinRestoreOutcome::Failed;
    qint64 rows = 0;
    QString message; // for the user
};
// Puts the batch's rows back with their 序号 (register and catalogue first) and removes the batch
// from the bin, with its audit row, in one transaction. Refused, changing nothing, when an
// equipment number or fault type name of the batch has been registered again meanwhile.
BinRestoreResult restoreBinBatch(const QSqlDatabase &database, qint64 batch);

struct BinEmptyResult {
    bool ok = false;
    qint64 batches = 0;
    qint64 rows = 0;
    QString message;
};
// Removes for good the batches made before `before` ("yyyy-MM-dd" or a full time; every batch when
// empty), with their audit row (kBinEmpty, or kBinPurge for the purge at start).
BinEmptyResult emptyBin(const QSqlDatabase &database, const QString &before, const char *operation = audit::kBinEmpty);

// How many days a batch stays in the bin: [recyclebin] keepdays in quorin.ini (default 90).
inline constexpr int kDefaultBinKeepDays = 90;
int binKeepDays();
// Removes the batches older than keepDays (by the actor's clock). For the start of the program,
// off the window's thread: opens a connection of its own to `location`.
BinEmptyResult purgeExpiredBatches(const QSqlDatabase &database, int keepDays);
BinEmptyResult purgeExpiredBatches(const QString &location, int keepDays);

} // namespace quorin::db
