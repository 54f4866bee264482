#include "entry/FaultEntry.h"

#include "db/DataStore.h"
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
constexpr auto kFindFaultType = "select 序号 from 故障字段表 where 故障字段 = ?";
constexpr auto kInsertFaultType = "insert into 故障字段表 (故障字段) values (?)";
constexpr auto kFindEquipment = "select 1 from 设备信息表 where 设备编号 = ? limit 1";
constexpr auto kInsertRecord = "insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                               "values (?, ?, ?, ?, ?, ?)";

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
    // A stoppage lasts a positive time, and no single one lasts more than a year.
    const double hours = leadingNumber(input.faultTime);
    if (!std::isfinite(hours) || !(hours > 0) || hours > kMaximumHours)
        return EntryRefusal{EntryField::FaultTime, QStringLiteral("请输入正确故障时间")};
    if (!faultCountFrom(input.count))
        return EntryRefusal{EntryField::Count, QStringLiteral("请输入正确故障次数")};
    return std::nullopt;
}

std::optional<qint64> faultCountFrom(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok) {
        // "2.0" is a whole number too; "1.5", "1e400" and "nan" are not.
        const double number = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(number) || number != std::trunc(number) || std::abs(number) > double(kMaximumCount))
            return std::nullopt;
        value = qint64(number);
    }
    if (value < 1 || value > kMaximumCount)
        return std::nullopt;
    return value;
}

std::optional<bool> isRegisteredEquipment(const QString &number, QString &message)
{
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(kFindEquipment), {number.trimmed()}, message);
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
            leadingNumber(input.faultTime),
            faultCountFrom(input.count).value_or(0)};
}

SaveResult saveFaultEntry(const FaultEntryInput &input)
{
    SaveResult result;
    result.refusal = validateFaultEntry(input);
    if (result.refusal) {
        result.outcome = SaveOutcome::Refused;
        return result;
    }
    const FaultRecord record = faultRecordFrom(input);
    result.faultName = record.faultName;

    db::Transaction transaction(db::applicationDatabase());
    if (!transaction.begin(result.message))
        return result;
    // Looked up inside the transaction, so that no one adds the same name between test and insert.
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(kFindFaultType), {record.faultName}, result.message);
    if (!found.records)
        return result;
    const bool newName = found.records->isEmpty();
    if (newName && !db::ExecuteSql(QString::fromUtf8(kInsertFaultType), {record.faultName}, result.message))
        return result;
    const db::SqlOutcome inserted =
        db::ExecuteSql(QString::fromUtf8(kInsertRecord),
                       {dateText(record.date), record.shift, record.equipment, record.faultName, record.faultTime,
                        record.count},
                       result.message);
    if (!inserted)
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
