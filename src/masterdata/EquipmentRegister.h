#pragma once

#include "db/CsvTable.h"
#include "db/RecordSet.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace quorin::masterdata {

inline constexpr const char *kEquipmentListStatement = "select * from 设备信息表";
inline constexpr const char *kEquipmentListHeadings =
    " 序 号 |设 备 编 号|  设    备    名    称      |  型    号  |  位    置  | 投用日期 ";

// One equipment as the register keeps it. Model, location and the date in service are optional
// (empty text, an invalid date).
struct EquipmentDetails {
    QString number;
    QString name;
    QString model;
    QString location;
    QDate inService;
    bool operator==(const EquipmentDetails &) const = default;
};

// The whole equipment register in stored order; nothing (and the status message) on failure.
std::optional<db::RecordSet> listEquipment(QString &message);

// The register as details, in stored order.
std::optional<QList<EquipmentDetails>> equipmentDetails(const QSqlDatabase &database, QString &message);

enum class AddEquipmentOutcome { Added, Updated, NameMissing, NumberMissing, TextWithNul, DuplicateNumber, UnknownNumber, Failed };

struct AddEquipmentResult {
    AddEquipmentOutcome outcome = AddEquipmentOutcome::Failed;
    // The warning to show for a refusal, or the status message of a failed statement.
    QString message;
};

// Adds an equipment with the trimmed name and number. Refused when either is blank, holds a NUL
// (the file compares text only up to it), or when the number exists already (letter case ignored).
AddEquipmentResult addEquipment(const QString &name, const QString &number);
// The same with the optional details.
AddEquipmentResult addEquipment(const EquipmentDetails &details);
// Changes the name and the details of the equipment with that number (letter case ignored).
AddEquipmentResult updateEquipment(const EquipmentDetails &details);

// The equipment register as a spreadsheet keeps it: 设备编号,设备名称,型号,位置,投用日期.
QStringList equipmentCsvHeadings();

using EquipmentImportRefusal = db::CsvRowRefusal;
struct EquipmentImportPlan {
    QString encoding;
    QString fileError;
    QList<EquipmentDetails> rows;
    QList<EquipmentImportRefusal> refusals;
};
// Every row checked: a number, a name for a number that is new (checked when written), a valid
// date in service or none, no NUL, a number only once in the file.
EquipmentImportPlan parseEquipmentCsv(const QByteArray &bytes);
EquipmentImportPlan readEquipmentCsv(const QString &path);

struct EquipmentImportResult {
    bool ok = false;
    qint64 added = 0;
    qint64 updated = 0;
    QString message; // the refusal or "查询错误: …" on failure; what was done otherwise
};
// Existing numbers are updated (an empty name keeps the registered one), new ones added, all in
// one transaction. A new number without a name refuses the whole import.
EquipmentImportResult writeEquipmentImport(const QSqlDatabase &database, const EquipmentImportPlan &plan);

} // namespace quorin::masterdata
