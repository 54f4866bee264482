#pragma once

#include "db/SqlExecutor.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quorin::masterdata {

enum class LookupStatus { Found, NotFound, Failed };

// What a deletion that takes fault records with it did.
struct CascadeResult {
    bool ok = false;
    qint64 mainRows = 0;     // rows deleted from the register (equipment or fault types)
    qint64 faultRecords = 0; // fault records deleted with them
    qint64 binBatch = 0;     // the recycle bin batch that holds them
    QString deleted;         // what went, for the user ("设备 A001 及其故障记录 3 条")
    QString message;         // the status message of the failing statement
};

// "同时删除该设备故障记录N个!" (the same text for equipment and fault types).
QString cascadeCountMessage(qint64 faultRecords);

// What to tell the user after a cascade whose count was announced: that nothing was deleted when
// it failed; otherwise what was deleted and that the bin can give it back, with the real number
// when another user changed the log in between.
QString cascadeOutcomeMessage(const CascadeResult &result, qint64 announcedFaultRecords);

// "已删除：<what>（可在回收站恢复）".
QString deletedMessage(const QString &what);

// A failed deletion's status message, saying that nothing was deleted (all or nothing).
QString nothingDeletedMessage(const QString &statusMessage);

// A register row (an equipment or a fault type) about to go with its fault records.
struct CascadeTarget {
    LookupStatus status = LookupStatus::Failed;
    qint64 id = 0;           // 序号 of the register row
    QString key;             // the text the fault log refers to it by (设备编号 / 故障字段), as stored
    qint64 faultRecords = 0; // fault records that go with it
    QString message;         // the status message when the lookup failed
};

// Finds the register row (findStatement gives 序号 and key of the row for `lookup`) and counts the
// fault records of its key (countStatement, bound to the key). Changes nothing, so the count can
// be shown before the deletion takes the write lock.
CascadeTarget findCascadeTarget(const QSqlDatabase &database, const char *findStatement, const QVariant &lookup,
                                const char *countStatement);

// Which register a cascade deletes from and how the fault log names its rows.
struct CascadeShape {
    const char *registerTable;   // 设备信息表 / 故障字段表
    const char *recordCondition; // "设备编号 = ?" / "故障名称 = ?"
    const char *operation;       // the audit log's name for it
    const char *what;            // "设备" / "故障类型"
};

// Moves the register row (by its 序号) and the fault records of its key into the recycle bin as one
// batch, with the audit row, in one transaction.
CascadeResult deleteCascadeTarget(const QSqlDatabase &database, const CascadeTarget &target, const CascadeShape &shape);

} // namespace quorin::masterdata
