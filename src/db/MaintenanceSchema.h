#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorin::db {

// What the maintenance loop added to the three original tables: the equipment's model, location and
// date in service (optional columns of 设备信息表) and the work record table 维修作业表. Kept apart
// from the original schema so that one step serves a new database and one of an earlier version
// alike: what is missing is added, nothing else is touched (existing rows stay byte for byte).

// The work actions and results as stored.
inline constexpr const char *kWorkInspection = "点检";
inline constexpr const char *kWorkPreventiveReplacement = "预防更换";
inline constexpr const char *kWorkRepair = "修复";
inline constexpr const char *kResultSound = "正常";
inline constexpr const char *kResultHazardFound = "发现隐患";
inline constexpr const char *kResultHandled = "已处理";

QStringList workActions();  // 点检, 预防更换, 修复
QStringList workResults();  // 正常, 发现隐患, 已处理

// What bringing a database up to date with these additions did.
struct MaintenanceSchemaUpgrade {
    bool ok = true;
    QStringList added; // "设备信息表.型号", "维修作业表", …
    QString error;
};

// Adds the missing columns and tables (and the work table's indexes) on either engine, in one
// transaction; a database that has them all is left alone after one look. Logged when it changes
// something. The caller has checked that the original three tables are there.
MaintenanceSchemaUpgrade addMaintenanceSchema(const QSqlDatabase &database);

// True when the equipment details and the work table are all present.
bool hasMaintenanceSchema(const QSqlDatabase &database);

// The statements that add the additions to a database that has none of them (both engines), in
// order: for a new database's schema transaction.
QStringList maintenanceSchemaStatements(const QSqlDatabase &database);

} // namespace quorin::db
