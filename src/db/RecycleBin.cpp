/*
 * Keeps deleted rows in bin tables grouped by numbered batch, and lists, restores and permanently
 * empties those batches. A BinBatch runs inside the caller's transaction: start() writes the batch
 * row, each move() copies and then deletes rows, and finish() stores the running row count and
 * writes the audit row. restoreBinBatch() and emptyBin() each open their own Transaction and
 * return early, without committing, on the first failing statement. purgeExpiredBatches() derives
 * a cutoff time from the actor's clock and hands it to emptyBin().
 */
#include "db/RecycleBin.h"

#include "db/DataStore.h"
#include "db/DatabaseUrl.h"
#include "db/Dialect.h"
#include "db/HistorySchema.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

namespace quorin::db {

namespace {

// The row count starts at 0; finish() overwrites it once all moves are done. start() reads the new
// 批次 from lastInsertId.
constexpr DialectStatement kInsertBatch{
    "insert into 回收站批次表 (时间, 用户, 工作站, 操作, 对象, 行数) values (?, ?, ?, ?, ?, 0)",
    "insert into 回收站批次表 (时间, 用户, 工作站, 操作, 对象, 行数) values (?, ?, ?, ?, ?, 0) returning 批次"};
// Binds in order: the count, then the batch number.
constexpr auto kCountBatch = "update 回收站批次表 set 行数 = ? where 批次 = ?";
constexpr auto kListBatches = "select 批次, 时间, 用户, 工作站, 操作, 对象, 行数 from 回收站批次表 order by 批次 desc";
// A second workstation restoring or emptying the same batch waits for the first, then finds it gone.
constexpr DialectStatement kFindBatch{"select 批次, 操作, 对象 from 回收站批次表 where 批次 = ?",
                                      "select 批次, 操作, 对象 from 回收站批次表 where 批次 = ? for update"};
constexpr auto kDeleteBatch = "delete from 回收站批次表 where 批次 = ?";
// 时间 is compared as text. A bare "yyyy-MM-dd" cutoff sorts before every "yyyy-MM-dd HH:mm:ss" of
// that same day, so that day's batches stay.
constexpr auto kExpiredBatches = "select 批次 from 回收站批次表 where 时间 < ? order by 批次";

// The keys a restored register or catalogue row would take again: an equipment number or fault
// type name registered meanwhile blocks the batch. (A 序号 is never given out twice.)
constexpr auto kReusedEquipment = "select b.设备编号, t.序号 from 设备信息表_回收站 b join 设备信息表 t "
                                  "on t.设备编号 = b.设备编号 where b.删除批次 = ? order by b.序号 limit 1";
// limit 1 keeps only the first conflict, by bin 序号, for the refusal message.
constexpr auto kReusedFaultType = "select b.故障字段, t.序号 from 故障字段表_回收站 b join 故障字段表 t "
                                  "on t.故障字段 = b.故障字段 where b.删除批次 = ? order by b.序号 limit 1";

// The SQL constants are UTF-8 char strings with Chinese names, so each one is converted before
// use.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString restorableSuffix()
{
    return QStringLiteral("（可在回收站恢复）");
}

BinBatch::BinBatch(QSqlDatabase database, qint64 id, Actor actor, QString operation, QString object)
    : m_database(std::move(database)), m_id(id), m_actor(std::move(actor)), m_operation(std::move(operation)),
      m_object(std::move(object))
{
}

std::optional<BinBatch> BinBatch::start(const QSqlDatabase &database, const QString &operation, const QString &object,
                                        QString &message)
{
    // On failure currentActor() has already filled message.
    const std::optional<Actor> actor = currentActor(database, message);
    if (!actor)
        return std::nullopt;
    const SqlOutcome inserted = ExecuteSql(database, kInsertBatch.text(database),
                                           {actor->time, actor->user, actor->workstation, operation, object}, message);
    if (!inserted)
        return std::nullopt;
    return BinBatch(database, inserted.lastInsertId.toLongLong(), *actor, operation, object);
}

std::optional<qint64> BinBatch::move(const QString &table, const QString &condition, const QVariantList &values,
                                     QString &message)
{
    // The same column list names both the insert targets and the select source, so the copied
    // columns line up.
    const BinnedTable &binned = binnedTable(table);
    const QString columns = text(binned.columns);
    // Copied first, then deleted: the same condition in the same transaction selects the same rows.
    const QString copy = QStringLiteral("insert into %1 (%2, 删除批次, 删除时间, 删除人, 工作站) select %2, ?, ?, ?, ? from %3 where %4")
                             .arg(text(binned.binTable), columns, table, condition);
    // The four bin values bind first because their ? marks come before the condition's. With
    // condition "设备编号 = ?" and values {"A1"}, the binds are {id, time, user, workstation, "A1"}.
    QVariantList copyValues{m_id, m_actor.time, m_actor.user, m_actor.workstation};
    copyValues += values;
    const SqlOutcome copied = ExecuteSql(m_database, copy, copyValues, message);
    if (!copied)
        return std::nullopt;
    // The delete binds only the caller's values, since its only placeholders are in the condition.
    const SqlOutcome deleted = ExecuteSql(m_database, QStringLiteral("delete from %1 where %2").arg(table, condition), values, message);
    if (!deleted)
        return std::nullopt;
    // For example, 3 rows copied but 2 deleted returns nothing and leaves the mismatch in message
    // for the caller's rollback.
    if (deleted.rowsAffected != copied.rowsAffected) {
        message = queryErrorMessage(QStringLiteral("移入回收站的行数（%1）与删除的行数（%2）不符")
                                        .arg(copied.rowsAffected)
                                        .arg(deleted.rowsAffected));
        return std::nullopt;
    }
    // The count adds up across every move() call, so finish() records the batch total.
    m_rows += deleted.rowsAffected;
    return deleted.rowsAffected;
}

bool BinBatch::finish(const QString &details, QString &message)
{
    if (!ExecuteSql(m_database, text(kCountBatch), {m_rows, m_id}, message))
        return false;
    QString described = QStringLiteral("回收站批次 %1").arg(m_id);
    // The details are appended after a full-width semicolon.
    if (!details.isEmpty())
        described += QStringLiteral("；") + details;
    return writeAudit(m_database, m_actor, {m_operation, m_object, m_rows, described}, message);
}

std::optional<QList<BinBatchInfo>> listBinBatches(const QSqlDatabase &database, QString &message)
{
    const SqlOutcome listed = ExecuteSql(database, text(kListBatches), {}, message);
    // A null records pointer means the query failed; an empty result gives an empty list.
    if (!listed.records)
        return std::nullopt;
    QList<BinBatchInfo> batches;
    const RecordSet &rows = *listed.records;
    for (qint64 row = 0; row < rows.recordCount(); ++row)
        batches.push_back({rows.value(row, 0).toLongLong(), rows.text(row, 1), rows.text(row, 2), rows.text(row, 3),
                           rows.text(row, 4), rows.text(row, 5), rows.value(row, 6).toLongLong()});
    return batches;
}

OrderedSelection binBatchSelection(const QString &table, qint64 batch)
{
    const BinnedTable &binned = binnedTable(table);
    return {QStringLiteral("select %1, 删除时间, 删除人, 工作站 from %2 where 删除批次 = ?").arg(text(binned.columns), text(binned.binTable)),
            {batch},
            {QStringLiteral("序号")},
            false};
}

std::optional<QList<qint64>> binBatchTableRows(const QSqlDatabase &database, qint64 batch, QString &message)
{
    QList<qint64> counts;
    // One count per binned table, in binnedTables() order, zero included, so positions match that
    // list.
    for (const BinnedTable &binned : binnedTables()) {
        const SqlOutcome counted = ExecuteSql(
            database, QStringLiteral("select count(*) from %1 where 删除批次 = ?").arg(text(binned.binTable)), {batch}, message);
        if (!counted.records)
            return std::nullopt;
        counts << counted.records->value(0, 0).toLongLong();
    }
    return counts;
}

BinRestoreResult restoreBinBatch(const QSqlDatabase &database, qint64 batch)
{
    BinRestoreResult result;
    Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    // On engines that use the locking form, a concurrent restore or empty of this batch waits
    // here.
    const SqlOutcome found = ExecuteSql(database, kFindBatch.text(database), {batch}, result.message);
    if (!found.records)
        return result;
    if (found.records->isEmpty()) {
        result.outcome = BinRestoreOutcome::NotFound;
        result.message = QStringLiteral("回收站中没有批次 %1").arg(batch);
        return result;
    }
    // 对象 (column 2) names the restore in the audit row and the result message.
    const QString object = found.records->text(0, 2);
    const std::pair<const char *, const char *> reuseChecks[] = {
        {kReusedEquipment, "设备编号 %1 已重新登记（现序号 %2），不能恢复批次 %3：请先删除或改用其他编号"},
        {kReusedFaultType, "故障类型 %1 已重新登记（现序号 %2），不能恢复批次 %3：请先删除该故障类型"},
    };
    // Both checks run before any insert, so a refusal returns with nothing yet written in the
    // transaction.
    for (const auto &[statement, refusal] : reuseChecks) {
        const SqlOutcome reused = ExecuteSql(database, text(statement), {batch}, result.message);
        if (!reused.records)
            return result;
        if (!reused.records->isEmpty()) {
            result.outcome = BinRestoreOutcome::Refused;
            // The first arg() fills %1 and %2 with the key and the current 序号; the second fills %3
            // with the batch.
            result.message = text(refusal).arg(reused.records->text(0, 0), reused.records->text(0, 1)).arg(batch);
            return result;
        }
    }
    for (const BinnedTable &binned : binnedTables()) {
        const QString columns = text(binned.columns);
        const SqlOutcome restored = ExecuteSql(
            database,
            QStringLiteral("insert into %1 (%2) select %2 from %3 where 删除批次 = ? order by 序号").arg(text(binned.table), columns, text(binned.binTable)),
            {batch}, result.message);
        if (!restored) {
            // A unique clash that the pre-checks did not catch keeps the engine's text inside a
            // readable sentence.
            if (restored.failure == SqlFailure::UniqueViolation)
                result.message = QStringLiteral("批次 %1 的编号已被重新使用，不能恢复（%2）").arg(batch).arg(result.message);
            return result;
        }
        result.rows += restored.rowsAffected;
        // Each table's bin rows are removed right after they are reinserted.
        if (!ExecuteSql(database, QStringLiteral("delete from %1 where 删除批次 = ?").arg(text(binned.binTable)), {batch}, result.message))
            return result;
    }
    // The batch row goes last, after all its rows have left the bin.
    if (!ExecuteSql(database, text(kDeleteBatch), {batch}, result.message))
        return result;
    if (!writeAudit(database, {text(audit::kBinRestore), object, result.rows, QStringLiteral("回收站批次 %1").arg(batch)}, result.message))
        return result;
    if (!transaction.commit(result.message))
        return result;
    // Restored is set only after a successful commit; every earlier return keeps the default
    // Failed, or NotFound or Refused.
    result.outcome = BinRestoreOutcome::Restored;
    result.message = QStringLiteral("已恢复批次 %1：%2，共 %3 行").arg(batch).arg(object).arg(result.rows);
    return result;
}

BinEmptyResult emptyBin(const QSqlDatabase &database, const QString &before, const char *operation)
{
    BinEmptyResult result;
    Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    // The batches are read first so that each goes with its rows, whatever is added meanwhile.
    const SqlOutcome expired = before.isEmpty()
        ? ExecuteSql(database, QStringLiteral("select 批次 from 回收站批次表 order by 批次"), {}, result.message)
        : ExecuteSql(database, text(kExpiredBatches), {before}, result.message);
    if (!expired.records)
        return result;
    for (qint64 row = 0; row < expired.records->recordCount(); ++row) {
        // The batch number is bound as read, without conversion.
        const QVariant batch = expired.records->value(row, 0);
        for (const BinnedTable &binned : binnedTables()) {
            const SqlOutcome removed =
                ExecuteSql(database, QStringLiteral("delete from %1 where 删除批次 = ?").arg(text(binned.binTable)), {batch}, result.message);
            if (!removed)
                return result;
            result.rows += removed.rowsAffected;
        }
        if (!ExecuteSql(database, text(kDeleteBatch), {batch}, result.message))
            return result;
        ++result.batches;
    }
    // With no batch removed no audit row is written, yet the call still commits and reports ok
    // with zero counts.
    if (result.batches > 0) {
        const QString details = before.isEmpty() ? QStringLiteral("批次 %1 个").arg(result.batches)
                                                 : QStringLiteral("%1 之前的批次 %2 个").arg(before).arg(result.batches);
        if (!writeAudit(database, {text(operation), QStringLiteral("回收站"), result.rows, details}, result.message))
            return result;
    }
    if (!transaction.commit(result.message))
        return result;
    result.ok = true;
    result.message = QStringLiteral("已从回收站永久删除批次 %1 个，共 %2 行").arg(result.batches).arg(result.rows);
    return result;
}

int binKeepDays()
{
    // The first existing file that has the key decides, even when its value is rejected; later
    // candidates are not read.
    for (const QString &file : settingFileCandidates()) {
        if (!QFileInfo(file).isFile())
            continue;
        const QSettings settings(file, QSettings::IniFormat);
        const QVariant value = settings.value(QStringLiteral("recyclebin/keepdays"));
        if (!value.isValid())
            continue;
        bool ok = false;
        // The text is trimmed first, so " 30 " gives 30, while "abc" fails and falls back to
        // kDefaultBinKeepDays.
        const int days = value.toString().trimmed().toInt(&ok);
        // A slip such as "0" or "-5" would empty the bin at every start: the default holds instead.
        return ok && days >= 1 ? days : kDefaultBinKeepDays;
    }
    return kDefaultBinKeepDays;
}

BinEmptyResult purgeExpiredBatches(const QSqlDatabase &database, int keepDays)
{
    BinEmptyResult result;
    const std::optional<Actor> now = currentActor(database, result.message);
    if (!now)
        return result;
    // The actor's time is parsed in the same format batches store, so the cutoff, for example
    // keepDays 90 giving a time 90 days earlier, compares as text with 时间.
    const QDateTime time = QDateTime::fromString(now->time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString before = time.addDays(-keepDays).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return emptyBin(database, before, audit::kBinPurge);
}

BinEmptyResult purgeExpiredBatches(const QString &location, int keepDays)
{
    BinEmptyResult result;
    const std::unique_ptr<DataStore> store = DataStore::open(location, DataStore::OpenMode::ExistingOnly, result.message);
    if (!store)
        return result;
    // A schema problem is reported in preference to the read-only reason.
    if (!store->schemaProblem().isEmpty() || !store->readOnlyReason().isEmpty()) {
        result.message = store->schemaProblem().isEmpty() ? store->readOnlyReason() : store->schemaProblem();
        return result;
    }
    return purgeExpiredBatches(store->database(), keepDays);
}

} // namespace quorin::db
