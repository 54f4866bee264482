#pragma once

#include "db/RecordSet.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace quorin {
class CsvWriter;
}

namespace quorin::db {

// Who makes a change, from where, and when: the operating-system user on a data file, the login
// role on a server (the server names it, so a workstation cannot claim another's); the computer's
// name, or QUORIN_WORKSTATION where several seats share one computer; the time as
// "yyyy-MM-dd HH:mm:ss" (the server's clock on a server, so that workstations agree).
struct Actor {
    QString user;
    QString workstation;
    QString time;
};
std::optional<Actor> currentActor(const QSqlDatabase &database, QString &message);
// The actor of a data file (no connection needed): the operating-system user, now.
Actor fileActor();

// The operations the log names.
namespace audit {
inline constexpr const char *kEntry = "录入故障记录";
inline constexpr const char *kDeleteRecord = "删除故障记录";
inline constexpr const char *kDeleteAllRecords = "删除所有故障记录";
inline constexpr const char *kDeleteEquipment = "删除设备";
inline constexpr const char *kDeleteFaultType = "删除故障类型";
inline constexpr const char *kDeleteAllFaultTypes = "删除所有故障类型";
inline constexpr const char *kAddEquipment = "添加设备";
inline constexpr const char *kEditEquipment = "修改设备";
inline constexpr const char *kImportEquipment = "导入设备";
inline constexpr const char *kAddWork = "登记维修作业";
inline constexpr const char *kDeleteWork = "删除维修作业";
inline constexpr const char *kImport = "导入故障记录";
inline constexpr const char *kUndoImport = "撤销导入";
inline constexpr const char *kBinRestore = "回收站恢复";
inline constexpr const char *kBinEmpty = "清空回收站";
inline constexpr const char *kBinPurge = "回收站到期清理";
inline constexpr const char *kBackupRestore = "恢复备份";
} // namespace audit

struct AuditEntry {
    QString operation;
    QString object;
    qint64 rows = 0;
    QString details;
};

// Appends one row to 操作日志 inside the caller's transaction, after the change it describes: when
// it fails, the caller's transaction rolls the change back with it. The program never updates or
// deletes these rows.
bool writeAudit(const QSqlDatabase &database, const AuditEntry &entry, QString &message);
// The same with an actor already read in this transaction.
bool writeAudit(const QSqlDatabase &database, const Actor &actor, const AuditEntry &entry, QString &message);

// What the log window and `quorin-cli log` filter by; empty fields filter nothing. Dates are whole
// days, both ends included.
struct AuditFilter {
    QDate from;
    QDate to;
    QString user;
    QString operation;
};

inline constexpr const char *kAuditColumns = "时间,用户,工作站,操作,对象,行数,详情";

// The rows that pass, oldest first, with the columns 时间, 用户, 工作站, 操作, 对象, 行数, 详情.
struct AuditQuery {
    QString text;
    QVariantList values;
};
AuditQuery auditQuery(const AuditFilter &filter);
std::optional<RecordSet> readAudit(const QSqlDatabase &database, const AuditFilter &filter, QString &message);

// Writes the heading and the rows that pass, as they are read (the log only grows); false with the
// status message when the statement fails.
bool writeAuditCsv(const QSqlDatabase &database, const AuditFilter &filter, CsvWriter &writer, QString &message);

// The users and operations the log holds (for the window's filter lists), sorted.
std::optional<QStringList> auditUsers(const QSqlDatabase &database, QString &message);
std::optional<QStringList> auditOperations(const QSqlDatabase &database, QString &message);

} // namespace quorin::db
