#include "entry/FaultEntry.h"

#include "db/AuditLog.h"
#include "db/DataStore.h"
#include "db/Dialect.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"

#include <algorithm>
#include <cmath>

namespace quorin::entry {

namespace {
// The unique index on 设备编号 would otherwise hand the numbers back sorted, not in register order.
constexpr auto kEquipmentNumbers = "select 设备编号 from 设备信息表 order by 序号";
constexpr auto kFaultTypeNames = "select 故障字段 from 故障字段表";
constexpr auto kEquipmentRegistered = "select 1 from 设备信息表 where 设备编号 = ? limit 1";
// Inside the entry's transaction these also lock the register rows the new record depends on. The
// file's transaction holds the whole file (BEGIN IMMEDIATE); on a server a concurrent deletion of
// the same equipment or fault type waits for the entry (and then takes its record along), or the
// entry waits for the deletion and then sees the row gone. A row lock rather than SERIALIZABLE: the
// other workstation waits a moment instead of failing and having to repeat its work.
constexpr db::DialectStatement kFindEquipment{"select 序号 from 设备信息表 where 设备编号 = ?",
                                              "select 序号 from 设备信息表 where 设备编号 = ? for share"};
constexpr db::DialectStatement kFindFaultType{"select 序号 from 故障字段表 where 故障字段 = ?",
                                              "select 序号 from 故障字段表 where 故障字段 = ? for share"};
// Two workstations adding the same new name at once: the second one's insert does nothing, and
// both records go in.
constexpr auto kInsertFaultType = "insert into 故障字段表 (故障字段) values (?) on conflict do nothing";
constexpr db::DialectStatement kInsertRecord{
    "insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) values (?, ?, ?, ?, ?, ?)",
    "insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) values (?, ?, ?, ?, ?, ?) returning 序号"};

bool hasNul(const QString &text)
{
    return text.contains(QChar(0));
}

std::optional<QStringList> firstColumn(const char *statement, QString &message)
{
    const db::SqlOutcome outcome = db::ExecuteSql(QString::fromUtf8(statement), {}, message);
    if (!outcome.records)
        return std::nullopt;
    QStringList texts;
    texts.reserve(outcome.records->recordCount());
    for (qint64 row = 0; row < outcome.records->recordCount(); ++row)
        texts << outcome.records->text(row, 0);
    return texts;
}
} // namespace

std::optional<EntryRefusal> validateFaultEntry(const FaultEntryInput &input)
{
    if (!HasText(input.shift))
        return EntryRefusal{EntryField::Shift, QStringLiteral("请输入班别")};
    if (!HasText(input.equipment))
        return EntryRefusal{EntryField::Equipment, QStringLiteral("请输入正确设备编号")};
    if (!HasText(input.faultName))
        return EntryRefusal{EntryField::FaultName, QStringLiteral("请输入故障名称")};
    if (!HasText(input.faultTime))
        return EntryRefusal{EntryField::FaultTime, QStringLiteral("请输入故障时间")};
    if (!HasText(input.count))
        return EntryRefusal{EntryField::Count, QStringLiteral("请输入故障次数")};
    // The file compares text only up to a NUL: "A\0B" and "A\0C" would be one catalogue entry.
    const std::pair<const QString *, EntryField> texts[] = {
        {&input.shift, EntryField::Shift}, {&input.equipment, EntryField::Equipment}, {&input.faultName, EntryField::FaultName}};
    for (const auto &[text, field] : texts) {
        if (hasNul(*text))
            return EntryRefusal{field, QStringLiteral("文本中含有空字符")};
    }
    // A stoppage lasts a positive time, and no single one lasts more than a year. The whole text
    // is the number: "1e9" or "1,5" is refused, never kept as the 1 it begins with.
    if (!faultHoursFrom(input.faultTime))
        return EntryRefusal{EntryField::FaultTime, faultTimeRule()};
    if (!faultCountFrom(input.count))
        return EntryRefusal{EntryField::Count, faultCountRule()};
    return std::nullopt;
}

QString faultTimeRule()
{
    return QStringLiteral("故障时间应为0到9999之间的数字（小时）");
}

QString faultCountRule()
{
    return QStringLiteral("故障次数应为1到9999之间的整数");
}

std::optional<double> faultHoursFrom(const QString &text)
{
    const std::optional<double> hours = parsePlainDecimal(text);
    if (!hours || !(*hours > 0) || *hours > kMaximumHours)
        return std::nullopt;
    return hours;
}

std::optional<qint64> faultCountFrom(const QString &text)
{
    // "2.0" is a whole number too; "1.5", "1e3" and "nan" are not.
    const std::optional<qint64> value = parseWholeNumber(text);
    if (!value || *value < 1 || *value > kMaximumCount)
        return std::nullopt;
    return value;
}

std::optional<bool> isRegisteredEquipment(const QString &number, QString &message)
{
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(kEquipmentRegistered), {number.trimmed()}, message);
    if (!found.records)
        return std::nullopt;
    return !found.records->isEmpty();
}

QString unregisteredEquipmentQuestion(const QString &number)
{
    return QStringLiteral("设备编号%1不在设备信息表中，仍要保存吗？").arg(number.trimmed());
}

FaultRecord faultRecordFrom(const FaultEntryInput &input)
{
    return {input.date,
            input.shift.trimmed(),
            input.equipment.trimmed(),
            input.faultName.trimmed(),
            faultHoursFrom(input.faultTime).value_or(0),
            faultCountFrom(input.count).value_or(0)};
}

SaveResult saveFaultEntry(const FaultEntryInput &input)
{
    return saveFaultEntry(db::applicationDatabase(), input);
}

SaveResult saveFaultEntry(const QSqlDatabase &database, const FaultEntryInput &input)
{
    SaveResult result;
    result.refusal = validateFaultEntry(input);
    if (result.refusal) {
        result.outcome = SaveOutcome::Refused;
        return result;
    }
    const FaultRecord record = faultRecordFrom(input);
    result.faultName = record.faultName;

    const db::Engine engine = db::engineOf(database);
    // Whether the equipment is registered as the user enters it: if a deletion takes it away
    // meanwhile, the record is refused rather than left behind without its equipment.
    const db::SqlOutcome registered =
        db::ExecuteSql(database, kFindEquipment.text(db::Engine::SQLite), {record.equipment}, result.message);
    if (!registered.records)
        return result;
    db::Transaction transaction(database);
    if (!transaction.begin(result.message))
        return result;
    const db::SqlOutcome stillRegistered =
        db::ExecuteSql(database, kFindEquipment.text(engine), {record.equipment}, result.message);
    if (!stillRegistered.records)
        return result;
    if (!registered.records->isEmpty() && stillRegistered.records->isEmpty()) {
        result.message = QStringLiteral("设备编号 %1 已被删除，故障记录未保存").arg(record.equipment);
        return result;
    }
    // Looked up inside the transaction, so that no one adds the same name between test and insert.
    const db::SqlOutcome found = db::ExecuteSql(database, kFindFaultType.text(engine), {record.faultName}, result.message);
    if (!found.records)
        return result;
    bool newName = false;
    if (found.records->isEmpty()) {
        const db::SqlOutcome added =
            db::ExecuteSql(database, QString::fromUtf8(kInsertFaultType), {record.faultName}, result.message);
        if (!added)
            return result;
        newName = added.rowsAffected > 0;
    }
    const db::SqlOutcome inserted =
        db::ExecuteSql(database, kInsertRecord.text(engine),
                       {dateText(record.date), record.shift, record.equipment, record.faultName, record.faultTime,
                        record.count},
                       result.message);
    if (!inserted)
        return result;
    QString details = QStringLiteral("%1 %2 %3 %4 %5小时 %6次")
                          .arg(dateText(record.date), record.shift, record.equipment, record.faultName,
                               formatTotal(record.faultTime), formatWholeNumber(record.count));
    if (newName)
        details += QStringLiteral("；新故障类型 %1").arg(record.faultName);
    if (!db::writeAudit(database,
                        {QString::fromUtf8(db::audit::kEntry),
                         QStringLiteral("故障记录 %1").arg(inserted.lastInsertId.toLongLong()), 1, details},
                        result.message))
        return result;
    if (!transaction.commit(result.message))
        return result;
    // Only now: a failure above rolled the new catalogue row back.
    result.catalogueGrew = newName;
    result.recordId = inserted.lastInsertId.toLongLong();
    result.outcome = SaveOutcome::Saved;
    result.message.clear();
    return result;
}

std::optional<QStringList> equipmentNumbers(QString &message)
{
    return firstColumn(kEquipmentNumbers, message);
}

std::optional<QStringList> faultTypeNames(QString &message)
{
    std::optional<QStringList> names = firstColumn(kFaultTypeNames, message);
    if (names)
        std::stable_sort(names->begin(), names->end(), listTextLess);
    return names;
}

} // namespace quorin::entry
