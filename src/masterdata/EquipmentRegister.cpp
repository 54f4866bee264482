#include "masterdata/EquipmentRegister.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

namespace quorin::masterdata {

namespace {
constexpr auto kFindEquipment = "select * from 设备信息表 where 设备编号 = ?";
constexpr auto kInsertEquipment = "insert into 设备信息表 (设备名称, 设备编号) values (?, ?)";
} // namespace

std::optional<db::RecordSet> listEquipment(QString &message)
{
    return db::ExecuteSql(QString::fromUtf8(kEquipmentListStatement), {}, message).records;
}

AddEquipmentResult addEquipment(const QString &name, const QString &number)
{
    if (!HasText(name))
        return {AddEquipmentOutcome::NameMissing, QStringLiteral("设备名称不能为空")};
    if (!HasText(number))
        return {AddEquipmentOutcome::NumberMissing, QStringLiteral("设备编号不能为空")};
    if (name.contains(QChar(0)) || number.contains(QChar(0)))
        return {AddEquipmentOutcome::TextWithNul, QStringLiteral("文本中含有空字符")};
    const QString trimmedName = name.trimmed();
    const QString trimmedNumber = number.trimmed();
    const QString duplicate = QStringLiteral("已经存在相同的设备编号,请重新输入!");

    QString message;
    const db::SqlOutcome found = db::ExecuteSql(QString::fromUtf8(kFindEquipment), {trimmedNumber}, message);
    if (!found.records)
        return {AddEquipmentOutcome::Failed, message};
    if (!found.records->isEmpty())
        return {AddEquipmentOutcome::DuplicateNumber, duplicate};

    const db::SqlOutcome inserted =
        db::ExecuteSql(QString::fromUtf8(kInsertEquipment), {trimmedName, trimmedNumber}, message);
    if (!inserted) {
        // Another user may have added the same number since the check: the unique rule catches it.
        if (inserted.failure == db::SqlFailure::UniqueViolation)
            return {AddEquipmentOutcome::DuplicateNumber, duplicate};
        return {AddEquipmentOutcome::Failed, message};
    }
    return {AddEquipmentOutcome::Added, {}};
}

} // namespace quorin::masterdata
