#pragma once

#include "masterdata/Cascade.h"

#include "db/OrderedSelection.h"
#include "db/RecordSet.h"

#include <QString>

#include <optional>

namespace quorin::masterdata {

inline constexpr const char *kFaultTypeListStatement = "select * from 故障字段表";
// Headings of the fault type list when the window opens, and after a single deletion (two blanks
// more, so the second column is a little wider).
inline constexpr const char *kFaultTypeHeadingsOnOpen = " 序 号 |设 备 故 障 字 段";
inline constexpr const char *kFaultTypeHeadingsAfterDeletion = " 序 号 |设 备 故 障 字 段  ";
inline constexpr const char *kFaultLogStatement = "select * from 故障登记表";
// The whole fault log in stored order (序号 is the row's key), read page by page along 序号.
db::OrderedSelection faultLogSelection();

// The whole fault type catalogue in stored order; nothing (and the status message) on failure.
std::optional<db::RecordSet> listFaultTypes(QString &message);

// A typed 序号: a whole number, blanks around it allowed; nothing when the text is not one.
std::optional<qint64> parseRecordNumber(const QString &typed);

// A fault type chosen for deletion (its key is the 故障字段 as stored) and its record count.
using FaultTypeToDelete = CascadeTarget;

// Finds the type by its 序号 (or by its name, letter case ignored) and counts the records of its
// name. Changes nothing.
FaultTypeToDelete findFaultTypeToDelete(qint64 id);
FaultTypeToDelete findFaultTypeToDelete(const QSqlDatabase &database, qint64 id);
FaultTypeToDelete findFaultTypeByName(const QSqlDatabase &database, const QString &name);

// Moves the type and every fault record of its name into the recycle bin in one transaction.
CascadeResult deleteFaultType(const FaultTypeToDelete &type);
CascadeResult deleteFaultType(const QSqlDatabase &database, const FaultTypeToDelete &type);

// Moves the catalogue and the whole fault log into the recycle bin in one transaction.
CascadeResult deleteAllFaultTypes();
CascadeResult deleteAllFaultTypes(const QSqlDatabase &database);

enum class RecordDeletion { Deleted, NotFound, Failed };

struct RecordDeletionResult {
    RecordDeletion outcome = RecordDeletion::Failed;
    qint64 binBatch = 0;
    QString message; // what went and that the bin keeps it, why nothing went, or the failure
};

// Moves the fault record with this 序号 into the recycle bin; NotFound when no record has it (any
// more). The message reads "已删除：2024-05-01 夜班 A001 电机过热（可在回收站恢复）".
RecordDeletionResult deleteFaultRecord(qint64 id);
RecordDeletionResult deleteFaultRecord(const QSqlDatabase &database, qint64 id);

// Moves the whole fault log into the recycle bin; mainRows stays 0.
CascadeResult deleteAllFaultRecords();
CascadeResult deleteAllFaultRecords(const QSqlDatabase &database);

} // namespace quorin::masterdata
