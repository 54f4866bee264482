#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorin::db {

// Stamped into new files (PRAGMA application_id) so that tools can tell our files from others.
inline constexpr qint32 kApplicationId = 0x51524E31; // "QRN1"
inline constexpr int kSchemaVersion = 1;

// Creates the three tables and their indexes in an empty database, in one transaction.
bool createSchema(const QSqlDatabase &database, QString &error);

// The fault log's indexes: dropped and rebuilt around a bulk load, which is several times faster
// than keeping them up to date row by row. Both run inside the caller's transaction.
bool dropFaultLogIndexes(const QSqlDatabase &database, QString &error);
bool createFaultLogIndexes(const QSqlDatabase &database, QString &error);

// The fault log's indexes as "CREATE INDEX IF NOT EXISTS <name> ON …" statements; the name in one.
const QStringList &faultLogIndexStatements();
QString indexNameOf(const QString &createStatement);
// Earlier indexes that those replace (each is a leading part of a current one).
const QStringList &supersededIndexNames();

// Every column a statement of this program names, per table.
struct RequiredTable {
    QString table;
    QStringList columns;
};
const std::vector<RequiredTable> &requiredColumns();

// What keeps the database from being one of ours: the tables and columns of this program that it
// lacks, named ("数据文件缺少：故障登记表的列 班次"). Nothing when all are there.
std::optional<QString> schemaProblem(const QSqlDatabase &database);

// The first row of a file made elsewhere whose date is not an ISO date (yyyy-MM-dd, a real day),
// named ("数据文件的日期无法读取：故障登记表序号 17 的日期“2020/1/5”不是yyyy-MM-dd格式的日期"): such a
// file is refused at opening, so that no part of the program reads those rows differently from
// another. Nothing when every date is sound, and at once for our own tables, whose declaration
// refuses any other value.
std::optional<QString> dateProblem(const QSqlDatabase &database);

// The same check on other connections (a restore reads an attached file): the date columns, whether
// a table's CREATE statement refuses other values, the statement that finds the first bad row
// (its 序号, the value and its type) in a schema, and the text naming it.
struct DateColumn {
    QString table;
    QString column;
    bool required; // NOT NULL in this program's tables
};
const std::vector<DateColumn> &dateColumns();
bool declaresIsoDateCheck(const QString &createStatement, const QString &column);
QString firstBadDateStatement(const QString &schema, const DateColumn &date);
QString badDateText(const DateColumn &date, const QString &row, const QString &type, const QString &value);

// True when the database holds the three tables of this program with all of their columns.
bool hasQuorinSchema(const QSqlDatabase &database);

// True when the database holds no table at all (a new, empty file).
bool isEmptyDatabase(const QSqlDatabase &database);

} // namespace quorin::db
