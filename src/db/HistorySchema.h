#pragma once

#include "db/DatabaseUrl.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorin::db {

// The tables that keep what was deleted (the recycle bin), which rows each import wrote, and who
// changed what (操作日志). Kept apart from the three data tables' statements so that a change to
// either set stays a change of its own.

inline constexpr const char *kAuditTable = "操作日志";
inline constexpr const char *kBinBatchTable = "回收站批次表";
inline constexpr const char *kImportBatchTable = "导入批次表";

// A data table and its bin twin: the same columns (in stored order, 序号 first) plus 删除批次,
// 删除时间, 删除人, 工作站.
struct BinnedTable {
    const char *table;
    const char *binTable;
    const char *columns;
};
// Register and catalogue first: a restore puts them back before the records that name them.
const QList<BinnedTable> &binnedTables();
const BinnedTable &binnedTable(const QString &table);

// CREATE TABLE / INDEX / TRIGGER statements of these tables in the engine's dialect.
QStringList historyTableStatements(Engine engine);
// Every table these statements make, for copies and checks.
QStringList historyTableNames();
// The tables (of those) with an identity 序号 or 批次 counter, and that column's name.
struct CountedTable {
    const char *table;
    const char *key;
};
const QList<CountedTable> &historyCountedTables();

// Adds the tables a database made by an earlier version lacks, in one transaction; a database that
// has them all is left alone after one look. False (with error) when they could not be made.
bool ensureHistoryTables(const QSqlDatabase &database, QStringList &created, QString &error);

} // namespace quorin::db
