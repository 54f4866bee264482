#include "db/Schema.h"

#include "db/DatabaseUrl.h"
#include "db/MaintenanceSchema.h"
#include "db/HistorySchema.h"
#include "db/ServerSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace quorin::db {

namespace {

// Text columns compare without regard to ASCII letter case, as the users expect of equipment
// numbers and fault names. AUTOINCREMENT: a 序号 is never given out twice.
constexpr auto kCreateEquipment = R"sql(
CREATE TABLE 设备信息表 (
    序号 INTEGER PRIMARY KEY AUTOINCREMENT,
    设备编号 TEXT NOT NULL COLLATE NOCASE UNIQUE,
    设备名称 TEXT NOT NULL
))sql";

constexpr auto kCreateFaultTypes = R"sql(
CREATE TABLE 故障字段表 (
    序号 INTEGER PRIMARY KEY AUTOINCREMENT,
    故障字段 TEXT NOT NULL COLLATE NOCASE UNIQUE
))sql";

constexpr auto kCreateFaultLog = R"sql(
CREATE TABLE 故障登记表 (
    序号 INTEGER PRIMARY KEY AUTOINCREMENT,
    日期 TEXT NOT NULL CHECK (日期 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(日期, '+0 days') = 日期),
    班次 TEXT,
    设备编号 TEXT COLLATE NOCASE,
    故障名称 TEXT COLLATE NOCASE,
    故障时间 REAL,
    故障次数 INTEGER
))sql";

// The cycle analysis reads one fault type's records of a period ordered by equipment, date and
// 序号: covering, no temporary sort (序号 stands before 故障时间 so that same-day records come in
// entry order straight from the index). The statistics group a long period by fault name in this
// index's order; 故障次数 and 班次 at the end keep those sums on the index too.
constexpr auto kIndexFaultTypeEquipmentDate = R"sql(
CREATE INDEX IF NOT EXISTS 故障登记表_故障名称_设备编号_日期_时间_次数 ON 故障登记表 (故障名称, 设备编号, 日期, 序号, 故障时间, 故障次数, 班次))sql";

// Period statistics select by date range. Every column is in it, in the period list's order, so the
// list, its count and the period's sums are read from the index alone.
constexpr auto kIndexDate = R"sql(
CREATE INDEX IF NOT EXISTS 故障登记表_日期_全部 ON 故障登记表 (日期, 序号, 班次, 设备编号, 故障名称, 故障时间, 故障次数))sql";

// The cascade of an equipment deletion and one equipment's history find rows by number; the
// equipment rankings of a long period group in this order.
constexpr auto kIndexEquipmentDate = R"sql(
CREATE INDEX IF NOT EXISTS 故障登记表_设备编号_日期_时间_次数 ON 故障登记表 (设备编号, 日期, 故障时间, 故障次数))sql";

} // namespace

const QStringList &faultLogIndexStatements()
{
    static const QStringList statements = {QString::fromUtf8(kIndexFaultTypeEquipmentDate), QString::fromUtf8(kIndexDate),
                                           QString::fromUtf8(kIndexEquipmentDate)};
    return statements;
}

QString indexNameOf(const QString &createStatement)
{
    // "CREATE INDEX IF NOT EXISTS <name> ON …"
    return createStatement.simplified().section(u' ', 5, 5);
}

const QStringList &supersededIndexNames()
{
    static const QStringList names = {QStringLiteral("故障登记表_故障名称_设备编号_日期"), QStringLiteral("故障登记表_日期"),
                                      QStringLiteral("故障登记表_设备编号_日期")};
    return names;
}

namespace {

const QStringList &faultLogIndexes()
{
    return faultLogIndexStatements();
}

bool run(QSqlQuery &query, const QString &sql, QString &error)
{
    if (query.exec(sql))
        return true;
    // The engine's own words ("database or disk is full"), without the driver's appended
    // "Unable to fetch row", so that the failure reads like every other one.
    const QSqlError failure = query.lastError();
    error = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
    return false;
}

bool runAll(const QSqlDatabase &database, const QStringList &statements, QString &error)
{
    QSqlQuery query(database);
    for (const QString &statement : statements) {
        if (!run(query, statement, error))
            return false;
        query.finish();
    }
    return true;
}

} // namespace

bool createSchema(const QSqlDatabase &database, QString &error)
{
    const QStringList statements = QStringList{QString::fromUtf8(kCreateEquipment), QString::fromUtf8(kCreateFaultTypes),
                                               QString::fromUtf8(kCreateFaultLog)}
        + faultLogIndexes()
        + maintenanceSchemaStatements(database)
        + historyTableStatements(Engine::SQLite)
        + QStringList{QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId),
                      QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)};
    // All of it or nothing: a half-made schema would pass for one of ours.
    if (!runAll(database, {QStringLiteral("BEGIN IMMEDIATE")}, error))
        return false;
    if (runAll(database, statements, error) && runAll(database, {QStringLiteral("COMMIT")}, error))
        return true;
    QString ignored;
    runAll(database, {QStringLiteral("ROLLBACK")}, ignored);
    return false;
}

bool dropFaultLogIndexes(const QSqlDatabase &database, QString &error)
{
    QStringList drops;
    for (const QString &create : faultLogIndexes())
        drops << QStringLiteral("DROP INDEX IF EXISTS ") + indexNameOf(create);
    for (const QString &name : supersededIndexNames())
        drops << QStringLiteral("DROP INDEX IF EXISTS ") + name;
    return runAll(database, drops, error);
}

bool createFaultLogIndexes(const QSqlDatabase &database, QString &error)
{
    return runAll(database, faultLogIndexes(), error);
}

const std::vector<RequiredTable> &requiredColumns()
{
    static const std::vector<RequiredTable> tables = {
        {QStringLiteral("设备信息表"), {QStringLiteral("序号"), QStringLiteral("设备编号"), QStringLiteral("设备名称")}},
        {QStringLiteral("故障字段表"), {QStringLiteral("序号"), QStringLiteral("故障字段")}},
        {QStringLiteral("故障登记表"),
         {QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("班次"), QStringLiteral("设备编号"),
          QStringLiteral("故障名称"), QStringLiteral("故障时间"), QStringLiteral("故障次数")}},
    };
    return tables;
}

std::optional<QString> schemaProblem(const QSqlDatabase &database)
{
    // A file that lacks one would be accepted at open and fail at the first save.
    const std::vector<RequiredTable> &expected = requiredColumns();
    const QStringList tables = database.tables();
    QStringList missing;
    for (const auto &[table, columns] : expected) {
        if (!tables.contains(table)) {
            missing << QStringLiteral("表 %1").arg(table);
            continue;
        }
        const QSqlRecord record = database.record(table);
        QStringList absent;
        for (const QString &column : columns) {
            if (!record.contains(column))
                absent << column;
        }
        if (!absent.isEmpty())
            missing << QStringLiteral("%1的列 %2").arg(table, absent.join(QStringLiteral("、")));
    }
    if (missing.isEmpty())
        return std::nullopt;
    return QStringLiteral("数据文件缺少：%1").arg(missing.join(QStringLiteral("；")));
}

const std::vector<DateColumn> &dateColumns()
{
    static const std::vector<DateColumn> columns = {
        {QStringLiteral("故障登记表"), QStringLiteral("日期"), true},
        {QStringLiteral("维修作业表"), QStringLiteral("日期"), true},
        {QStringLiteral("设备信息表"), QStringLiteral("投用日期"), false},
    };
    return columns;
}

bool declaresIsoDateCheck(const QString &createStatement, const QString &column)
{
    return createStatement.contains(
        QStringLiteral("%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(%1, '+0 days') = %1").arg(column));
}

QString firstBadDateStatement(const QString &schema, const DateColumn &date)
{
    // Names are this program's constants (and "main" or an attached name of ours), never input.
    const QString missing = date.required ? QStringLiteral("%1 IS NULL OR ").arg(date.column) : QString();
    return QStringLiteral("SELECT 序号, %3, typeof(%3) FROM %1.%2 WHERE %4(%3 IS NOT NULL AND NOT (typeof(%3) = 'text' "
                          "AND %3 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(%3, '+0 days') = %3)) "
                          "ORDER BY 序号 LIMIT 1")
        .arg(schema, date.table, date.column, missing);
}

QString badDateText(const DateColumn &date, const QString &row, const QString &type, const QString &value)
{
    QString what;
    if (type == QLatin1String("null")) {
        what = QStringLiteral("为空");
    } else if (type == QLatin1String("blob")) {
        what = QStringLiteral("不是文本");
    } else {
        // A foreign value as it can be shown on one line.
        QString shown = value;
        for (QChar &c : shown) {
            if (c.category() == QChar::Other_Control)
                c = u' ';
        }
        if (shown.size() > 40)
            shown = shown.left(40) + QStringLiteral("…");
        what = QStringLiteral("“%1”不是yyyy-MM-dd格式的日期").arg(shown);
    }
    return QStringLiteral("数据文件的日期无法读取：%1序号 %2 的%3%4").arg(date.table, row, date.column, what);
}

std::optional<QString> dateProblem(const QSqlDatabase &database)
{
    if (engineOf(database) == Engine::PostgreSQL)
        return std::nullopt; // the server's columns are of type date
    const QStringList tables = database.tables();
    for (const DateColumn &date : dateColumns()) {
        if (!tables.contains(date.table) || !database.record(date.table).contains(date.column))
            continue;
        QSqlQuery query(database);
        query.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"));
        query.addBindValue(date.table);
        // Our own tables refuse any other value on every write: only a table made elsewhere is read.
        if (query.exec() && query.next() && declaresIsoDateCheck(query.value(0).toString(), date.column))
            continue;
        query.finish();
        query.setForwardOnly(true);
        if (!query.exec(firstBadDateStatement(QStringLiteral("main"), date))) {
            const QSqlError failure = query.lastError();
            return QStringLiteral("数据文件无法读取：%1")
                .arg(failure.databaseText().isEmpty() ? failure.text() : failure.databaseText());
        }
        if (query.next())
            return badDateText(date, query.value(0).toString(), query.value(2).toString(), query.value(1).toString());
    }
    return std::nullopt;
}

bool hasQuorinSchema(const QSqlDatabase &database)
{
    return !schemaProblem(database);
}

bool isEmptyDatabase(const QSqlDatabase &database)
{
    if (engineOf(database) == Engine::PostgreSQL)
        return isEmptyServerDatabase(database);
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !query.next())
        return false;
    return query.value(0).toLongLong() == 0;
}

} // namespace quorin::db
