/*
 * Records each import as one batch, the run of 序号 values its records took, so that the import can
 * later be moved to the recycle bin whole. beginImportBatch runs inside the import's transaction
 * before any record is written and returns the log's highest 序号. The caller passes that value to
 * recordImportBatch after the last record; it reads the lowest and highest numbers above it and
 * stores them with the actor, then writes the audit row. listImportBatches lists each batch,
 * newest first, with how many of its records remain. undoImport looks up a batch's range and moves
 * the records still in it to the bin, all in one transaction.
 */
#include "db/ImportBatches.h"

#include "db/DatabaseUrl.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quorin::db {

namespace {
// The file's import holds the write lock already; on a server other inserts into the log wait, so
// the import's records are the only ones numbered above the highest before it.
constexpr auto kLockLog = "lock table 故障登记表 in share row exclusive mode";
// coalesce makes an empty log give 0, so an import into an empty log numbered 1 to 30 still falls
// above the returned value.
constexpr auto kHighest = "select coalesce(max(序号), 0) from 故障登记表";
// With highestBefore 120 and an import that wrote 121 to 150, this gives 121 and 150. When the
// import wrote nothing, both are NULL, and NULL is what the batch row stores.
constexpr auto kRange = "select min(序号), max(序号) from 故障登记表 where 序号 > ?";
constexpr auto kInsertBatch = "insert into 导入批次表 (时间, 用户, 工作站, 文件, 行数, 首序号, 末序号) values (?, ?, ?, ?, ?, ?, ?)";
// The subquery counts the records still in the log inside the batch's range, so after deletions or
// an undo it can be lower than 行数.
constexpr auto kListBatches =
    "select b.批次, b.时间, b.用户, b.工作站, b.文件, b.行数, "
    "(select count(*) from 故障登记表 r where r.序号 between b.首序号 and b.末序号) "
    "from 导入批次表 b order by b.批次 desc";
constexpr auto kFindBatch = "select 文件, 首序号, 末序号, 时间 from 导入批次表 where 批次 = ?";
// The filter the bin move applies to 故障登记表, bound to the batch's first and last 序号.
constexpr auto kRecordsOfBatch = "序号 between ? and ?";
} // namespace

std::optional<qint64> beginImportBatch(const QSqlDatabase &database, QString &message)
{
    if (engineOf(database) == Engine::PostgreSQL) {
        // Not a statement the server prepares: run as it is (it holds no value).
        QSqlQuery lock(database);
        if (!lock.exec(QString::fromUtf8(kLockLog))) {
            message = queryErrorMessage(lock.lastError());
            return std::nullopt;
        }
    }
    // Read after the lock is taken, so on a server no other writer can add a row between this
    // value and the import's first insert.
    const SqlOutcome highest = ExecuteSql(database, QString::fromUtf8(kHighest), {}, message);
    if (!highest.records)
        return std::nullopt;
    return highest.records->value(0, 0).toLongLong();
}

bool recordImportBatch(const QSqlDatabase &database, qint64 highestBefore, const QString &source, qint64 records,
                       const QString &details, QString &message)
{
    const SqlOutcome range = ExecuteSql(database, QString::fromUtf8(kRange), {highestBefore}, message);
    if (!range.records)
        return false;
    // One actor feeds both the batch row and the audit row, so their time, user and workstation
    // agree.
    const std::optional<Actor> actor = currentActor(database, message);
    if (!actor)
        return false;
    const SqlOutcome inserted = ExecuteSql(database, QString::fromUtf8(kInsertBatch),
                                           {actor->time, actor->user, actor->workstation, source, records,
                                            range.records->value(0, 0), range.records->value(0, 1)},
                                           message);
    if (!inserted)
        return false;
    // A failed audit write makes the whole call return false, just as a failed batch insert does.
    return writeAudit(database, *actor, {QString::fromUtf8(audit::kImport), source, records, details}, message);
}

std::optional<QList<ImportBatchInfo>> listImportBatches(const QSqlDatabase &database, QString &message)
{
    const SqlOutcome listed = ExecuteSql(database, QString::fromUtf8(kListBatches), {}, message);
    if (!listed.records)
        return std::nullopt;
    QList<ImportBatchInfo> batches;
    const RecordSet &rows = *listed.records;
    for (qint64 row = 0; row < rows.recordCount(); ++row)
        batches.push_back({rows.value(row, 0).toLongLong(), rows.text(row, 1), rows.text(row, 2), rows.text(row, 3),
                           rows.text(row, 4), rows.value(row, 5).toLongLong(), rows.value(row, 6).toLongLong()});
    return batches;
}

UndoImportResult undoImport(const QSqlDatabase &database, qint64 importBatch)
{
    UndoImportResult result;
    // Every return before the commit below leaves this transaction uncommitted, so a lookup or a
    // move that fails keeps no half-made bin batch.
    Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    const SqlOutcome found = ExecuteSql(database, QString::fromUtf8(kFindBatch), {importBatch}, result.message);
    if (!found.records)
        return result;
    // An unknown batch number is reported as NotFound. A failing statement keeps the default
    // outcome, Failed, with the executor's message.
    if (found.records->isEmpty()) {
        result.outcome = UndoImportOutcome::NotFound;
        result.message = QStringLiteral("没有第 %1 次导入").arg(importBatch);
        return result;
    }
    const QString source = found.records->text(0, 0);
    const QVariant first = found.records->value(0, 1);
    const QVariant last = found.records->value(0, 2);
    // Names the batch in the bin entry, for example "导入 7（file，time）", from its number, source
    // file and stored time.
    const QString object = QStringLiteral("导入 %1（%2，%3）").arg(importBatch).arg(source, found.records->text(0, 3));
    std::optional<BinBatch> batch = BinBatch::start(database, QString::fromUtf8(audit::kUndoImport), object, result.message);
    if (!batch)
        return result;
    const std::optional<qint64> moved =
        batch->move(QStringLiteral("故障登记表"), QString::fromUtf8(kRecordsOfBatch), {first, last}, result.message);
    if (!moved)
        return result;
    // Nothing moved means every record of the batch was already deleted, so the undo ends as
    // NothingLeft instead of storing an empty bin batch.
    if (*moved == 0) {
        result.outcome = UndoImportOutcome::NothingLeft;
        result.message = QStringLiteral("第 %1 次导入的记录已不在故障记录中").arg(importBatch);
        return result; // rolled back: no empty batch
    }
    // If either finishing the bin batch or the commit fails, the outcome stays Failed and the
    // message says why.
    if (!batch->finish({}, result.message) || !transaction.commit(result.message))
        return result;
    result.outcome = UndoImportOutcome::Undone;
    result.records = *moved;
    result.binBatch = batch->id();
    result.message = QStringLiteral("已撤销第 %1 次导入：%2 条故障记录移入回收站").arg(importBatch).arg(*moved);
    return result;
}

} // namespace quorin::db
