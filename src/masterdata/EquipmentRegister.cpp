/*
 * Maintains the equipment register: adding, editing, listing and importing from CSV. Single adds
 * and edits are first checked by refusal(). Each then writes its row and an audit row in one
 * transaction. An import is parsed first into a plan, where each bad line is refused with its line
 * number and the rows are kept apart from the database. writeEquipmentImport() then decides insert
 * or update for each row against the register as it stands. It writes them all with one audit row
 * in a single transaction, and any failure stops it before commit.
 */
#include "masterdata/EquipmentRegister.h"

#include "db/CsvTable.h"
#include "db/AuditLog.h"
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace quorin::masterdata {

namespace {
constexpr auto kFindEquipment = "select * from 设备信息表 where 设备编号 = ?";
constexpr auto kInsertEquipment = "insert into 设备信息表 (设备名称, 设备编号, 型号, 位置, 投用日期) values (?, ?, ?, ?, ?)";
constexpr auto kUpdateEquipment = "update 设备信息表 set 设备名称 = ?, 型号 = ?, 位置 = ?, 投用日期 = ? where 设备编号 = ?";
constexpr auto kUpdateDetailsOnly = "update 设备信息表 set 型号 = ?, 位置 = ?, 投用日期 = ? where 设备编号 = ?";
constexpr auto kSelectDetails = "select 设备编号, 设备名称, 型号, 位置, 投用日期 from 设备信息表 order by 序号";

// Optional text: stored as NULL when empty, so that "no model" is one thing.
QVariant optionalText(const QString &text)
{
    // Blank text, spaces only, is bound as a null string, so it is stored as NULL.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(trimmed);
}

QVariant optionalDate(const QDate &date)
{
    // An invalid date, such as a default QDate, is stored as NULL. Any other date is stored as
    // dateText.
    return date.isValid() ? QVariant(dateText(date)) : QVariant(QMetaType(QMetaType::QString));
}

bool hasNul(const EquipmentDetails &details)
{
    // Only the four text fields are checked, since the date carries no text.
    for (const QString *text : {&details.number, &details.name, &details.model, &details.location}) {
        if (text->contains(QChar(0)))
            return true;
    }
    return false;
}

std::optional<AddEquipmentResult> refusal(const EquipmentDetails &details)
{
    // The checks run in order and the first one that fails wins. Both name and number empty gives
    // NameMissing.
    if (!HasText(details.name))
        return AddEquipmentResult{AddEquipmentOutcome::NameMissing, QStringLiteral("设备名称不能为空")};
    if (!HasText(details.number))
        return AddEquipmentResult{AddEquipmentOutcome::NumberMissing, QStringLiteral("设备编号不能为空")};
    if (hasNul(details))
        return AddEquipmentResult{AddEquipmentOutcome::TextWithNul, QStringLiteral("文本中含有空字符")};
    return std::nullopt;
}

} // namespace

std::optional<db::RecordSet> listEquipment(QString &message)
{
    // Runs on the application database. On failure it gives nullopt with the message set.
    return db::ExecuteSql(QString::fromUtf8(kEquipmentListStatement), {}, message).records;
}

std::optional<QList<EquipmentDetails>> equipmentDetails(const QSqlDatabase &database, QString &message)
{
    // Ordered by 序号, so rows come in the order they were registered. Column positions follow the
    // select: number, name, model, location, date.
    const db::SqlOutcome outcome = db::ExecuteSql(database, QString::fromUtf8(kSelectDetails), {}, message);
    if (!outcome.records)
        return std::nullopt;
    QList<EquipmentDetails> rows;
    const db::RecordSet &records = *outcome.records;
    for (qint64 r = 0; r < records.recordCount(); ++r)
        rows.append({records.text(r, 0), records.text(r, 1), records.text(r, 2), records.text(r, 3),
                     parseDateText(records.text(r, 4))});
    return rows;
}

AddEquipmentResult addEquipment(const QString &name, const QString &number)
{
    // Model, location and in-service date are left empty, so they are stored as NULL.
    return addEquipment(EquipmentDetails{number, name, {}, {}, {}});
}

AddEquipmentResult addEquipment(const EquipmentDetails &details)
{
    if (const std::optional<AddEquipmentResult> refused = refusal(details))
        return *refused;
    const QString trimmedName = details.name.trimmed();
    const QString trimmedNumber = details.number.trimmed();
    const QString duplicate = QStringLiteral("已经存在相同的设备编号,请重新输入!");

    QString message;
    // A number already present ends the add here, before the transaction starts.
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(kFindEquipment), {trimmedNumber}, message);
    if (!found.records)
        return {AddEquipmentOutcome::Failed, message};
    if (!found.records->isEmpty())
        return {AddEquipmentOutcome::DuplicateNumber, duplicate};

    const QSqlDatabase database = db::applicationDatabase();
    // The insert only commits together with its audit row. A failure at either one returns before
    // commit.
    db::Transaction transaction(database);
    if (!transaction.begin(message))
        return {AddEquipmentOutcome::Failed, message};
    const db::SqlOutcome inserted = db::ExecuteSql(
        database, QString::fromUtf8(kInsertEquipment),
        {trimmedName, trimmedNumber, optionalText(details.model), optionalText(details.location), optionalDate(details.inService)},
        message);
    if (!inserted) {
        // Another user may have added the same number since the check: the unique rule catches it.
        if (inserted.failure == db::SqlFailure::UniqueViolation)
            return {AddEquipmentOutcome::DuplicateNumber, duplicate};
        return {AddEquipmentOutcome::Failed, message};
    }
    // The audit row carries the target "设备 A001", a count of 1 and the detail "A001 泵".
    if (!db::writeAudit(database,
                        {QString::fromUtf8(db::audit::kAddEquipment), QStringLiteral("设备 %1").arg(trimmedNumber), 1,
                         QStringLiteral("%1 %2").arg(trimmedNumber, trimmedName)},
                        message)
        || !transaction.commit(message))
        return {AddEquipmentOutcome::Failed, message};
    return {AddEquipmentOutcome::Added, {}};
}

AddEquipmentResult updateEquipment(const EquipmentDetails &details)
{
    if (const std::optional<AddEquipmentResult> refused = refusal(details))
        return *refused;
    QString message;
    const QSqlDatabase database = db::applicationDatabase();
    db::Transaction transaction(database);
    if (!transaction.begin(message))
        return {AddEquipmentOutcome::Failed, message};
    // Every field is overwritten. A blank model, location or date clears the stored value to NULL.
    const db::SqlOutcome updated = db::ExecuteSql(
        database, QString::fromUtf8(kUpdateEquipment),
        {details.name.trimmed(), optionalText(details.model), optionalText(details.location), optionalDate(details.inService),
         details.number.trimmed()},
        message);
    if (!updated)
        return {AddEquipmentOutcome::Failed, message};
    // No row matched the trimmed number. For example, "没有设备编号为A009的设备".
    if (updated.rowsAffected == 0)
        return {AddEquipmentOutcome::UnknownNumber, QStringLiteral("没有设备编号为%1的设备").arg(details.number.trimmed())};
    // Blank fields and an invalid date appear as empty text after their labels.
    const QString described = QStringLiteral("%1 %2；型号 %3；位置 %4；投用日期 %5")
                                  .arg(details.number.trimmed(), details.name.trimmed(), details.model.trimmed(),
                                       details.location.trimmed(), details.inService.isValid() ? dateText(details.inService) : QString());
    if (!db::writeAudit(database,
                        {QString::fromUtf8(db::audit::kEditEquipment), QStringLiteral("设备 %1").arg(details.number.trimmed()),
                         updated.rowsAffected, described},
                        message)
        || !transaction.commit(message))
        return {AddEquipmentOutcome::Failed, message};
    return {AddEquipmentOutcome::Updated, {}};
}

QStringList equipmentCsvHeadings()
{
    // The order matters. The number heading is passed on its own as the first heading list, the
    // other four as the second, and fields are read by these names.
    return {QStringLiteral("设备编号"), QStringLiteral("设备名称"), QStringLiteral("型号"), QStringLiteral("位置"),
            QStringLiteral("投用日期")};
}

EquipmentImportPlan parseEquipmentCsv(const QByteArray &bytes)
{
    const QStringList headings = equipmentCsvHeadings();
    const db::CsvTable table = db::parseCsvTable(bytes, {headings.at(0)}, headings.mid(1));
    EquipmentImportPlan plan;
    plan.encoding = table.encoding;
    plan.fileError = table.fileError;
    QSet<QString> seen;
    // Each line is refused at most once. The checks run in order: too few columns, an unreadable
    // date, a missing number, NUL characters, and a number repeated in the file.
    for (const db::CsvTable::Row &row : table.rows) {
        const auto refuse = [&](const QString &reason) { plan.refusals.push_back({row.line, reason}); };
        if (!table.complete(row)) {
            // For example, 5 columns needed and 3 present gives "应有5列，只有3列".
            refuse(QStringLiteral("列数不足: 应有%1列，只有%2列").arg(table.columnsNeeded()).arg(row.fields.size()));
            continue;
        }
        EquipmentDetails details{table.field(row, headings.at(0)), table.field(row, headings.at(1)),
                                 table.field(row, headings.at(2)), table.field(row, headings.at(3)), {}};
        const QString dateField = table.field(row, headings.at(4));
        // An empty date field leaves inService invalid, so it is stored as NULL.
        if (!dateField.isEmpty()) {
            details.inService = db::parseCsvDate(dateField);
            if (!details.inService.isValid()) {
                refuse(QStringLiteral("投用日期无法识别: %1").arg(dateField));
                continue;
            }
        }
        // The name is not required here. Whether a blank name is allowed depends on whether the
        // number is already registered, which is decided at write time.
        if (!HasText(details.number)) {
            refuse(QStringLiteral("设备编号不能为空"));
            continue;
        }
        if (hasNul(details)) {
            refuse(QStringLiteral("文本中含有空字符"));
            continue;
        }
        // Numbers that fold to the same key count as repeats. The first line keeps the number and
        // the later lines are refused.
        const QString key = foldAsciiCase(details.number);
        if (seen.contains(key)) {
            refuse(QStringLiteral("设备编号重复: %1").arg(details.number));
            continue;
        }
        seen.insert(key);
        plan.rows.append(details);
    }
    return plan;
}

EquipmentImportPlan readEquipmentCsv(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a plan with no rows and only fileError set.
    if (!file.open(QIODevice::ReadOnly)) {
        EquipmentImportPlan plan;
        plan.fileError = QStringLiteral("无法读取文件: %1").arg(file.errorString());
        return plan;
    }
    return parseEquipmentCsv(file.readAll());
}

EquipmentImportResult writeEquipmentImport(const QSqlDatabase &database, const EquipmentImportPlan &plan)
{
    EquipmentImportResult result;
    // The whole import runs in one transaction. Every early return below leaves it uncommitted.
    db::Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    // Read inside the write lock: what is new is decided against the register as it is now.
    QString message;
    const std::optional<QList<EquipmentDetails>> registered = equipmentDetails(database, message);
    if (!registered) {
        result.message = message;
        return result;
    }
    QSet<QString> known;
    // Known numbers are folded the same way as in parseEquipmentCsv, so a row counts as existing
    // under the same rule that caught repeats.
    for (const EquipmentDetails &details : *registered)
        known.insert(foldAsciiCase(details.number));
    for (const EquipmentDetails &details : plan.rows) {
        const bool exists = known.contains(foldAsciiCase(details.number));
        db::SqlOutcome outcome;
        // A new number with a blank name aborts the whole import, including rows already written
        // in this transaction.
        if (!exists && !HasText(details.name)) {
            result.message = QStringLiteral("新设备%1没有设备名称，未导入任何数据").arg(details.number);
            return result;
        }
        // An existing number with a blank name keeps its stored name. Only model, location and
        // date are replaced, and blanks among them become NULL.
        if (exists && !HasText(details.name))
            outcome = db::ExecuteSql(database, QString::fromUtf8(kUpdateDetailsOnly),
                                     {optionalText(details.model), optionalText(details.location),
                                      optionalDate(details.inService), details.number},
                                     message);
        else if (exists)
            outcome = db::ExecuteSql(database, QString::fromUtf8(kUpdateEquipment),
                                     {details.name, optionalText(details.model), optionalText(details.location),
                                      optionalDate(details.inService), details.number},
                                     message);
        else
            outcome = db::ExecuteSql(database, QString::fromUtf8(kInsertEquipment),
                                     {details.name, details.number, optionalText(details.model),
                                      optionalText(details.location), optionalDate(details.inService)},
                                     message);
        if (!outcome) {
            result.message = message;
            return result;
        }
        // For example, 5 plan rows of which 2 were known give added 3 and updated 2.
        ++(exists ? result.updated : result.added);
    }
    // The audit count is added plus updated. The audit row commits together with the rows.
    if (!db::writeAudit(database,
                        {QString::fromUtf8(db::audit::kImportEquipment), QStringLiteral("设备信息表"), result.added + result.updated,
                         QStringLiteral("新增 %1 台，更新 %2 台").arg(result.added).arg(result.updated)},
                        result.message)
        || !transaction.commit(result.message))
        return result;
    result.ok = true;
    // Only now is the message replaced. Failures keep the failing statement's message and leave ok
    // false.
    result.message = QStringLiteral("已导入设备: 新增 %1 台，更新 %2 台").arg(result.added).arg(result.updated);
    return result;
}

} // namespace quorin::masterdata
