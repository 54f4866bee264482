#pragma once

#include "db/FaultTypeRecords.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::reliability {

// "未填型号": the group of the machines whose model is not registered.
QString unfilledModelText();

// What the register and the whole log say of each chosen equipment, by its position in the choice.
struct EquipmentObservation {
    // Where each equipment's observation starts: the latest of the period start, its 投用日期 and its
    // first record of any fault type in the whole log (empty years before a machine was first logged,
    // or before it was put in service, are no failure-free time).
    std::vector<QDate> start;
    // The model group of each equipment: an index into `models`; models compare as the data file
    // compares them (ASCII letter case ignored). Equipment without a registered model share the
    // group "未填型号", which `unfilledModel` names (-1 when no chosen equipment lacks a model).
    std::vector<qsizetype> modelGroup;
    QStringList models; // as first registered, in list text order, "未填型号" last
    qsizetype unfilledModel = -1;
};

// Nothing, or the "查询错误: …" text when a statement fails.
std::optional<QString> readEquipmentObservation(const QSqlDatabase &database, const db::EquipmentChoice &equipment,
                                                const QDate &periodStart, EquipmentObservation &observation);

} // namespace quorin::reliability
