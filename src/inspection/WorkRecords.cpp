/*
 * Validates, stores, lists, deletes and imports records of the 维修作业表 work log. Each write first
 * runs workRecordRefusal, then works inside a db::Transaction that is committed only after its
 * audit or recycle-bin entry is written. workSelection builds the filtered query that both the
 * window's grid and listWorkRecords run. parseWorkCsv applies the same checks and default result
 * to every imported row, collecting refusals by line instead of stopping at the first bad row.
 */
#include "inspection/WorkRecords.h"

#include "db/CsvTable.h"
#include "db/Dialect.h"
#include "db/MaintenanceSchema.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"
#include "db/AuditLog.h"
#include "db/RecycleBin.h"

#include <QFile>

namespace quorin::inspection {

namespace {

// The server names a new row's 序号 only through RETURNING.
constexpr db::DialectStatement kInsertWork{
    "insert into 维修作业表 (日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注) values (?, ?, ?, ?, ?, ?, ?)",
    "insert into 维修作业表 (日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注) values (?, ?, ?, ?, ?, ?, ?) returning 序号"};
constexpr auto kDeleteWork = "delete from 维修作业表 where 序号 = ?";
constexpr auto kSelectWork = "select 序号, 日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注 from 维修作业表";

// Limit on the trimmed length of 设备编号, 故障名称, 执行人 and 备注; 作业 and 结果 are held instead by their lists
// of allowed values.
constexpr qsizetype kLongestText = 200;

QVariant optionalText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank or whitespace-only text becomes a null QVariant of type QString, so it binds as NULL
    // rather than as an empty string.
    return trimmed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(trimmed);
}

QVariantList valuesOf(const WorkRecord &record)
{
    // The order must match the column list of kInsertWork. Required texts are only trimmed;
    // optional ones go through optionalText.
    return {dateText(record.date),        record.equipmentNo.trimmed(), record.faultType.trimmed(),
            record.action.trimmed(),      optionalText(record.result),  optionalText(record.by),
            optionalText(record.note)};
}

} // namespace

bool renews(const QString &action)
{
    // Only preventive replacement and repair count; an inspection leaves the part's age running.
    return action == QString::fromUtf8(db::kWorkPreventiveReplacement) || action == QString::fromUtf8(db::kWorkRepair);
}

QString defaultResult(const QString &action)
{
    if (action == QString::fromUtf8(db::kWorkInspection))
        return QString::fromUtf8(db::kResultSound);
    if (renews(action))
        return QString::fromUtf8(db::kResultHandled);
    // Any other action gets an empty result.
    return {};
}

std::optional<QString> workRecordRefusal(const WorkRecord &record)
{
    // The checks run in a fixed order, and only the first one that fails is reported.
    if (!record.date.isValid())
        return QStringLiteral("请输入正确日期");
    if (!HasText(record.equipmentNo))
        return QStringLiteral("请输入设备编号");
    if (!HasText(record.faultType))
        return QStringLiteral("请输入故障名称");
    if (!db::workActions().contains(record.action.trimmed()))
        return QStringLiteral("作业应为点检、预防更换或修复");
    // An empty result is allowed; a non-empty one must be one of db::workResults once trimmed.
    if (HasText(record.result) && !db::workResults().contains(record.result.trimmed()))
        return QStringLiteral("结果应为正常、发现隐患或已处理");
    // The free texts are checked for NUL characters and length. The limit applies to the trimmed
    // text, so surrounding spaces never count: 201 characters after trimming are refused, while
    // 200 pass.
    for (const QString *text : {&record.equipmentNo, &record.faultType, &record.by, &record.note}) {
        if (text->contains(QChar(0)))
            return QStringLiteral("文本中含有空字符");
        if (text->trimmed().size() > kLongestText)
            return QStringLiteral("文本过长（最多%1个字）").arg(kLongestText);
    }
    return std::nullopt;
}

namespace {

QString describe(const WorkRecord &record)
{
    // The outer trimmed() drops the trailing space left when the result is empty.
    return QStringLiteral("%1 %2 %3 %4 %5").arg(dateText(record.date), record.equipmentNo.trimmed(), record.faultType.trimmed(),
                                                 record.action.trimmed(), record.result.trimmed()).trimmed();
}

} // namespace

qint64 addWorkRecord(const QSqlDatabase &database, const WorkRecord &record, QString &message)
{
    // A refused record never opens a transaction; message carries the refusal text.
    if (const std::optional<QString> refusal = workRecordRefusal(record)) {
        message = *refusal;
        return 0;
    }
    db::Transaction transaction(database);
    if (!transaction.begin(message))
        return 0;
    const db::SqlOutcome inserted = db::ExecuteSql(database, kInsertWork.text(database), valuesOf(record), message);
    if (!inserted)
        return 0;
    // The id is taken before the audit is written, so the audit entry can name the new row.
    const qint64 id = inserted.lastInsertId.toLongLong();
    // A failed audit or commit returns 0 before anything is committed. The caller sees 0 and the
    // message, just as for a refusal.
    if (!db::writeAudit(database, {QString::fromUtf8(db::audit::kAddWork), QStringLiteral("维修作业 %1").arg(id), 1, describe(record)}, message)
        || !transaction.commit(message))
        return 0;
    return id;
}

bool addWorkRecords(const QSqlDatabase &database, const QList<WorkRecord> &records, QString &message)
{
    // Every record is checked before the transaction starts. One bad record therefore saves none,
    // and the first refusal is reported.
    for (const WorkRecord &record : records) {
        if (const std::optional<QString> refusal = workRecordRefusal(record)) {
            message = *refusal;
            return false;
        }
    }
    db::Transaction transaction(database);
    if (!transaction.begin(message))
        return false;
    for (const WorkRecord &record : records) {
        if (!db::ExecuteSql(database, kInsertWork.text(database), valuesOf(record), message))
            return false;
    }
    // One audit entry covers the whole batch and counts records.size() rows; an empty list still
    // writes an entry counting 0.
    return db::writeAudit(database,
                          {QString::fromUtf8(db::audit::kAddWork), QStringLiteral("维修作业表"), records.size(),
                           QStringLiteral("%1 条").arg(records.size())},
                          message)
        && transaction.commit(message);
}

bool deleteWorkRecord(const QSqlDatabase &database, qint64 id, QString &message)
{
    // Into the recycle bin as one batch, like every deletion.
    db::Transaction transaction(database);
    if (!transaction.begin(message))
        return false;
    std::optional<db::BinBatch> batch =
        db::BinBatch::start(database, QString::fromUtf8(db::audit::kDeleteWork), QStringLiteral("维修作业 %1").arg(id), message);
    if (!batch)
        return false;
    // moved is the number of rows moved into the batch; nullopt means the move failed, and message
    // says why.
    const std::optional<qint64> moved = batch->move(QStringLiteral("维修作业表"), QStringLiteral("序号 = ?"), {id}, message);
    if (!moved)
        return false;
    if (*moved == 0) {
        message = QStringLiteral("该记录不存在");
        return false; // rolled back: no empty batch
    }
    return batch->finish({}, message) && transaction.commit(message);
}

QStringList workHeadings()
{
    return {QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("设备编号"), QStringLiteral("故障名称"),
            QStringLiteral("作业"), QStringLiteral("结果"), QStringLiteral("执行人"), QStringLiteral("备注")};
}

// Each filter adds its condition and its bound value in the same order, which keeps the
// placeholders and values aligned. Example: with only from and equipmentNo set, the result is
// "where 日期 >= ? and 设备编号 = ?" with two values.
db::OrderedSelection workSelection(const WorkFilter &filter)
{
    QStringList conditions;
    QVariantList values;
    if (filter.from.isValid()) {
        conditions << QStringLiteral("日期 >= ?");
        values << dateText(filter.from);
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("日期 <= ?");
        values << dateText(filter.to);
    }
    if (HasText(filter.equipmentNo)) {
        conditions << QStringLiteral("设备编号 = ?");
        values << filter.equipmentNo.trimmed();
    }
    if (HasText(filter.faultType)) {
        conditions << QStringLiteral("故障名称 = ?");
        values << filter.faultType.trimmed();
    }
    QString selection = QString::fromUtf8(kSelectWork);
    if (!conditions.isEmpty())
        selection += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // 序号 orders records that share the same 日期.
    return {selection, values, {QStringLiteral("日期"), QStringLiteral("序号")}, true};
}

std::optional<QList<WorkRecord>> listWorkRecords(const QSqlDatabase &database, const WorkFilter &filter, QString &message)
{
    const db::OrderedSelection selection = workSelection(filter);
    const db::SqlOutcome outcome = db::ExecuteSql(database, selection.orderedText(), selection.values, message);
    if (!outcome.records)
        return std::nullopt;
    QList<WorkRecord> records;
    const db::RecordSet &rows = *outcome.records;
    // These column indices follow the select list of kSelectWork; changing one means changing the
    // other.
    for (qint64 r = 0; r < rows.recordCount(); ++r)
        records.append({rows.value(r, 0).toLongLong(), parseDateText(rows.text(r, 1)), rows.text(r, 2), rows.text(r, 3),
                        rows.text(r, 4), rows.text(r, 5), rows.text(r, 6), rows.text(r, 7)});
    return records;
}

QList<CsvRow> workCells(const QList<WorkRecord> &records)
{
    QList<CsvRow> lines;
    lines.reserve(records.size());
    for (const WorkRecord &record : records) {
        CsvRow line = csvTextRow({QString::number(record.id), dateText(record.date), record.equipmentNo, record.faultType,
                                  record.action, record.result, record.by, record.note});
        // Only 序号 becomes a number cell; all other columns stay text cells from csvTextRow.
        line[0] = CsvCell::number(line[0].value);
        lines << line;
    }
    return lines;
}

WorkImportPlan parseWorkCsv(const QByteArray &bytes)
{
    const QStringList headings = workHeadings();
    // 日期, 设备编号, 故障名称, 作业 are needed; 序号 is the database's and is not read.
    const db::CsvTable table = db::parseCsvTable(bytes, headings.mid(1, 4), headings.mid(5));
    WorkImportPlan plan;
    plan.encoding = table.encoding;
    plan.fileError = table.fileError;
    for (const db::CsvTable::Row &row : table.rows) {
        // A short row is refused with its line number and both column counts, rather than read
        // with fields missing.
        if (!table.complete(row)) {
            plan.refusals.push_back(
                {row.line, QStringLiteral("列数不足: 应有%1列，只有%2列").arg(table.columnsNeeded()).arg(row.fields.size())});
            continue;
        }
        const QString dateField = table.field(row, headings.at(1));
        WorkRecord record{0,
                          db::parseCsvDate(dateField),
                          table.field(row, headings.at(2)),
                          table.field(row, headings.at(3)),
                          table.field(row, headings.at(4)),
                          table.field(row, headings.at(5)),
                          table.field(row, headings.at(6)),
                          table.field(row, headings.at(7))};
        // An unreadable date is refused here with the raw field text. workRecordRefusal would give
        // only the generic date message.
        if (!record.date.isValid()) {
            plan.refusals.push_back({row.line, QStringLiteral("日期无法识别: %1").arg(dateField)});
            continue;
        }
        // The default result is filled in before validation, so an imported inspection without a
        // result is stored as 正常.
        if (record.result.isEmpty())
            record.result = defaultResult(record.action);
        if (const std::optional<QString> refusal = workRecordRefusal(record)) {
            plan.refusals.push_back({row.line, *refusal});
            continue;
        }
        // Rows that pass are only collected; nothing is written to the database here.
        plan.rows.append(record);
    }
    return plan;
}

WorkImportPlan readWorkCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WorkImportPlan plan;
        // A file that cannot be opened gives a plan with only fileError set, and no rows or
        // refusals.
        plan.fileError = QStringLiteral("无法读取文件: %1").arg(file.errorString());
        return plan;
    }
    return parseWorkCsv(file.readAll());
}

} // namespace quorin::inspection
