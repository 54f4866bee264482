#pragma once

#include "db/RecordSet.h"

#include <QString>

#include <optional>

namespace quorin::masterdata {

inline constexpr const char *kEquipmentListStatement = "select * from 设备信息表";
inline constexpr const char *kEquipmentListHeadings = " 序 号 |设 备 编 号|  设    备    名    称      ";

// The whole equipment register in stored order; nothing (and the status message) on failure.
std::optional<db::RecordSet> listEquipment(QString &message);

enum class AddEquipmentOutcome { Added, NameMissing, NumberMissing, TextWithNul, DuplicateNumber, Failed };

struct AddEquipmentResult {
    AddEquipmentOutcome outcome = AddEquipmentOutcome::Failed;
    // The warning to show for a refusal, or the status message of a failed statement.
    QString message;
};

// Adds an equipment with the trimmed name and number. Refused when either is blank, holds a NUL
// (the file compares text only up to it), or when the number exists already (letter case ignored).
AddEquipmentResult addEquipment(const QString &name, const QString &number);

} // namespace quorin::masterdata
