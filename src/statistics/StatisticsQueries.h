#pragma once

#include "db/Dialect.h"
#include "db/OrderedSelection.h"
#include "db/RecordSet.h"
#include "db/SqlExecutor.h"
#include "statistics/Pareto.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace quorin::statistics {

// The shift box's text that stands for every shift.
inline constexpr const char *kAllShifts = "所有";

// Every statement is named once with the texts of both engines (db::DialectStatement); the builders
// below bind its values, and the connection that runs it picks its text. Every value is bound; "?"
// in order as the builders give them. A shift compares without regard to the letter case of Latin
// letters, as every other text does: COLLATE NOCASE in the file, lower() on both sides on a server
// (ASCII letters only, the columns being of the "C" collation). On a server sums of counts are cast
// back to whole numbers (PostgreSQL widens them to numeric), the planner needs no "+日期" to choose
// the grouping index, and months come from EXTRACT.
//
// The period list is ordered as the date index is (日期, 序号: kRecordKey), and that index holds every
// column, so the lazy grid counts and pages on the index alone, each page from the last one's key.
inline constexpr db::DialectStatement kPeriodRecords =
    db::DialectStatement::inBoth("SELECT * FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?");
inline constexpr db::DialectStatement kPeriodRecordsOfShift{
    "SELECT * FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND 班次 = ? COLLATE NOCASE",
    "SELECT * FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND lower(班次) = lower(?)"};

// Records, hours and occurrences of a period.
inline constexpr db::DialectStatement kPeriodTotals{
    "SELECT count(*), sum(故障时间), sum(故障次数) FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?",
    "SELECT count(*), sum(故障时间), CAST(sum(故障次数) AS BIGINT) FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?"};
inline constexpr db::DialectStatement kPeriodTotalsOfShift{
    "SELECT count(*), sum(故障时间), sum(故障次数) FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? "
    "AND 班次 = ? COLLATE NOCASE",
    "SELECT count(*), sum(故障时间), CAST(sum(故障次数) AS BIGINT) FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? "
    "AND lower(班次) = lower(?)"};

// Every catalogued fault type of a period with its hours and occurrences, unordered (ranked in
// memory). The records are grouped first and the catalogue joined to the groups: the join compares
// ignoring case, so names written in another case count for their type. Two forms of one
// statement: "+日期" keeps the planner off the date index, so a long period is grouped in the order
// of the fault-name index without sorting; a short one is read from the date index and sorted.
inline constexpr db::DialectStatement kFaultTypeCountsShort{R"sql(
SELECT 故障字段表.故障字段 AS 故障字段, 分组.累计时间 AS 累计时间, 分组.累计次数 AS 累计次数
FROM (SELECT 故障名称, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数 FROM 故障登记表
      WHERE 日期 BETWEEN ? AND ? GROUP BY 故障名称) AS 分组
INNER JOIN 故障字段表 ON 故障字段表.故障字段 = 分组.故障名称)sql",
                                                            R"sql(
SELECT 故障字段表.故障字段 AS 故障字段, 分组.累计时间 AS 累计时间, 分组.累计次数 AS 累计次数
FROM (SELECT 故障名称, SUM(故障时间) AS 累计时间, CAST(SUM(故障次数) AS BIGINT) AS 累计次数 FROM 故障登记表
      WHERE 日期 BETWEEN ? AND ? GROUP BY 故障名称) AS 分组
INNER JOIN 故障字段表 ON 故障字段表.故障字段 = 分组.故障名称)sql"};
inline constexpr db::DialectStatement kFaultTypeCountsShortOfShift{R"sql(
SELECT 故障字段表.故障字段 AS 故障字段, 分组.累计时间 AS 累计时间, 分组.累计次数 AS 累计次数
FROM (SELECT 故障名称, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数 FROM 故障登记表
      WHERE 日期 BETWEEN ? AND ? AND 班次 = ? COLLATE NOCASE GROUP BY 故障名称) AS 分组
INNER JOIN 故障字段表 ON 故障字段表.故障字段 = 分组.故障名称)sql",
                                                                   R"sql(
SELECT 故障字段表.故障字段 AS 故障字段, 分组.累计时间 AS 累计时间, 分组.累计次数 AS 累计次数
FROM (SELECT 故障名称, SUM(故障时间) AS 累计时间, CAST(SUM(故障次数) AS BIGINT) AS 累计次数 FROM 故障登记表
      WHERE 日期 BETWEEN ? AND ? AND lower(班次) = lower(?) GROUP BY 故障名称) AS 分组
INNER JOIN 故障字段表 ON 故障字段表.故障字段 = 分组.故障名称)sql"};
inline constexpr db::DialectStatement kFaultTypeCountsLong{R"sql(
SELECT 故障字段表.故障字段 AS 故障字段, 分组.累计时间 AS 累计时间, 分组.累计次数 AS 累计次数
FROM (SELECT 故障名称, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数 FROM 故障登记表
      WHERE +日期 BETWEEN ? AND ? GROUP BY 故障名称) AS 分组
INNER JOIN 故障字段表 ON 故障字段表.故障字段 = 分组.故障名称)sql",
                                                           kFaultTypeCountsShort.postgresql};
inline constexpr db::DialectStatement kFaultTypeCountsLongOfShift{R"sql(
SELECT 故障字段表.故障字段 AS 故障字段, 分组.累计时间 AS 累计时间, 分组.累计次数 AS 累计次数
FROM (SELECT 故障名称, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数 FROM 故障登记表
      WHERE +日期 BETWEEN ? AND ? AND 班次 = ? COLLATE NOCASE GROUP BY 故障名称) AS 分组
INNER JOIN 故障字段表 ON 故障字段表.故障字段 = 分组.故障名称)sql",
                                                                  kFaultTypeCountsShortOfShift.postgresql};

// Every equipment of a period (every shift) with its hours, occurrences and records, unordered: one
// statement serves both rankings, which are sorted in memory. Long and short forms as above.
inline constexpr db::DialectStatement kEquipmentCountsShort{R"sql(
SELECT 设备编号 AS 设备编号, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数, count(*) AS 记录数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? GROUP BY 设备编号)sql",
                                                            R"sql(
SELECT 设备编号 AS 设备编号, SUM(故障时间) AS 累计时间, CAST(SUM(故障次数) AS BIGINT) AS 累计次数, count(*) AS 记录数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? GROUP BY 设备编号)sql"};
inline constexpr db::DialectStatement kEquipmentCountsLong{R"sql(
SELECT 设备编号 AS 设备编号, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数, count(*) AS 记录数
FROM 故障登记表 WHERE +日期 BETWEEN ? AND ? GROUP BY 设备编号)sql",
                                                           kEquipmentCountsShort.postgresql};

// One equipment's records of the period, newest first along kRecordKey (the number compares ignoring case).
inline constexpr db::DialectStatement kEquipmentHistory =
    db::DialectStatement::inBoth("SELECT * FROM 故障登记表 WHERE 设备编号 = ? AND 日期 BETWEEN ? AND ?");

// Month-by-month sums of one year, one row per month that has records. The year is given as its
// first and last day, which lets the date index find the rows.
inline constexpr db::DialectStatement kMonthlyFigures{R"sql(
SELECT CAST(strftime('%m', 日期) AS INTEGER) AS 月份, SUM(故障时间) AS 累计故障时间, SUM(故障次数) AS 累计故障次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?
GROUP BY CAST(strftime('%m', 日期) AS INTEGER) ORDER BY 月份)sql",
                                                      R"sql(
SELECT CAST(EXTRACT(MONTH FROM 日期) AS INTEGER) AS 月份, SUM(故障时间) AS 累计故障时间, CAST(SUM(故障次数) AS BIGINT) AS 累计故障次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?
GROUP BY CAST(EXTRACT(MONTH FROM 日期) AS INTEGER) ORDER BY 月份)sql"};
inline constexpr db::DialectStatement kMonthlyFiguresOfShift{R"sql(
SELECT CAST(strftime('%m', 日期) AS INTEGER) AS 月份, SUM(故障时间) AS 累计故障时间, SUM(故障次数) AS 累计故障次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND 班次 = ? COLLATE NOCASE
GROUP BY CAST(strftime('%m', 日期) AS INTEGER) ORDER BY 月份)sql",
                                                             R"sql(
SELECT CAST(EXTRACT(MONTH FROM 日期) AS INTEGER) AS 月份, SUM(故障时间) AS 累计故障时间, CAST(SUM(故障次数) AS BIGINT) AS 累计故障次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND lower(班次) = lower(?)
GROUP BY CAST(EXTRACT(MONTH FROM 日期) AS INTEGER) ORDER BY 月份)sql"};

// Texts both engines speak alike, or that only one of them runs (the caller knows which).
// The data's first and last day (null when there are no records), read from the ends of the date index.
// (Two subqueries: min and max together would read the whole index.)
inline constexpr const char *kDataSpan =
    "SELECT (SELECT min(日期) FROM 故障登记表), (SELECT max(日期) FROM 故障登记表)";
// The last day with records before a day: the year list steps from year to year on the index (the file).
inline constexpr const char *kLastDayBefore = "SELECT max(日期) FROM 故障登记表 WHERE 日期 < ?";
inline constexpr const char *kLastDay = "SELECT max(日期) FROM 故障登记表";
// The server walks the same probes inside one statement (one round trip instead of one per year):
// the last day of each year with records, newest first.
inline constexpr const char *kYearLastDaysServer = R"sql(
WITH RECURSIVE 年 AS (
    SELECT max(日期) AS 日 FROM 故障登记表
    UNION ALL
    SELECT (SELECT max(日期) FROM 故障登记表 WHERE 日期 < CAST(date_trunc('year', 年.日) AS date)) FROM 年 WHERE 年.日 IS NOT NULL)
SELECT 日 FROM 年 WHERE 日 IS NOT NULL ORDER BY 日 DESC)sql";

// The equipment numbers in table order, for the history's equipment box.
inline constexpr const char *kEquipmentNumbers = "SELECT 设备编号 FROM 设备信息表 ORDER BY 序号";

using db::BoundStatement;

// A named statement with its bound values (and the key a list is ordered by), in both dialects
// until the connection that runs it picks one.
struct StatisticsStatement {
    db::DialectStatement statement;
    QVariantList values;
    QStringList orderKey = {}; // none: the statement as it is
    bool descending = false;

    BoundStatement in(db::Engine engine) const;
    BoundStatement in(const QSqlDatabase &database) const;
    // The file's text, as query plans are read on it.
    operator BoundStatement() const { return in(db::Engine::SQLite); }
};

// A period and a shift as the statistics window's first tab sets them.
struct PeriodFilter {
    QDate start; // inclusive
    QDate end;   // inclusive
    QString shift = QString::fromUtf8(kAllShifts); // "所有": every shift; any other text ignoring Latin case
    bool allShifts() const;
};

// Which index a grouped statement reads: the date index for a short period, the grouping index for
// one that spans much of the data.
enum class PeriodReach { Short, Long };
// The grouped statement the choice is for: sorting equipment numbers costs less than fault names.
enum class Grouping { FaultTypes, Equipment };
// Long when the period covers at least the share of the data's days (span from kDataSpan) from
// which walking the grouping index beats the date index and a sort: 1/14 for fault types, 1/11
// for equipment (both plans timed across period lengths on 1M and 5M records); short when the data
// span is unknown or empty.
PeriodReach periodReach(const QDate &start, const QDate &end, const QDate &dataFirst, const QDate &dataLast,
                        Grouping grouping);

// The count box's text as N: the leading number, halves rounded to the even neighbour; 0 without one.
qint64 rankedCount(const QString &boxText);

// The year box's text as a year; nothing when it is not a whole year number (1 to 9999).
std::optional<int> yearOf(const QString &boxText);

// The order of record lists: by date, same-day records in entry order.
QStringList recordKey();

// The period list and an equipment's history with their order, for reading them page by page, in
// the engine's dialect (the file's unless told).
db::OrderedSelection periodRecordsSelection(const PeriodFilter &filter, db::Engine engine = db::Engine::SQLite);
db::OrderedSelection equipmentHistorySelection(const QString &equipment, const QDate &start, const QDate &end,
                                               db::Engine engine = db::Engine::SQLite);

// The same lists whole, ordered, and the grouped figures.
StatisticsStatement periodRecordsStatement(const PeriodFilter &filter);
StatisticsStatement periodTotalsStatement(const PeriodFilter &filter);
StatisticsStatement faultTypeCountsStatement(const PeriodFilter &filter, PeriodReach reach);
StatisticsStatement equipmentCountsStatement(const QDate &start, const QDate &end, PeriodReach reach);
StatisticsStatement equipmentHistoryStatement(const QString &equipment, const QDate &start, const QDate &end);
StatisticsStatement monthlyFiguresStatement(int year, const QString &shift);

// The message of a period whose sum of counts outgrows 64 bits (absurd counts written by another
// program): the period named, instead of the engine's "integer overflow".
QString periodOverflowMessage(const QDate &start, const QDate &end);

// Runs a statement in the connection's dialect, or a text as it is; nothing (and the "查询错误: …"
// text in message) when it fails.
std::optional<db::RecordSet> runQuery(const QSqlDatabase &database, const StatisticsStatement &statement,
                                      QString &message);
std::optional<db::RecordSet> runQuery(const QSqlDatabase &database, const BoundStatement &statement,
                                      QString &message);

// The figures of a period as they are shown: shortest number texts ("37.5", "2"); empty texts when
// the period has no records.
struct PeriodTotals {
    qint64 records = 0;
    QString hours;
    QString count;
};

// Each: the result, or nothing with the "查询错误: …" text in message.
std::optional<PeriodTotals> periodTotals(const QSqlDatabase &database, const PeriodFilter &filter, QString &message);

// Every catalogued fault type of the period with occurrences, in the ranking's order (count, then
// hours as shown, then name).
std::optional<QList<TypeCount>> faultTypeCounts(const QSqlDatabase &database, const PeriodFilter &filter,
                                                QString &message);
// The first n of them by that order, with every type tied with the n-th (RANK semantics); columns
// 故障字段, 累计时间, 累计次数.
db::RecordSet rankedFaultTypes(const QList<TypeCount> &ranked, qint64 n);
// Both in one: the ranked table of the fault types of a period.
std::optional<db::RecordSet> faultTypeRanking(const QSqlDatabase &database, const PeriodFilter &filter, qint64 n,
                                              QString &message);

// The rank of each row of a ranked table (累计时间 in column 1, 累计次数 in column 2): a row whose
// count and hours as shown equal the row before it shares that row's rank (1, 2, 2, 4).
QList<qint64> competitionRanks(const db::RecordSet &ranked);

// The equipment of a period (every shift), ranked both ways from one grouped statement; the
// totals are those of the ranked table.
struct EquipmentRanking {
    db::RecordSet byCount; // 设备编号, 累计时间, 累计次数: count, then hours, then number
    db::RecordSet byHours; // hours, then count, then number
    qint64 records = 0;
    QString hours;         // as shown; empty without records
    QString count;
};
std::optional<EquipmentRanking> equipmentRanking(const QSqlDatabase &database, const QDate &start,
                                                 const QDate &end, QString &message);

std::optional<QStringList> equipmentNumbers(const QSqlDatabase &database, QString &message);
std::optional<db::RecordSet> equipmentHistory(const QSqlDatabase &database, const QString &equipment,
                                              const QDate &start, const QDate &end, QString &message);

// The twelve months of a year (月份 1–12, 累计故障时间, 累计故障次数; a month without records is 0),
// or no rows at all when the year has no records. A text that is no year gives no rows.
std::optional<db::RecordSet> monthlyFigures(const QSqlDatabase &database, const QString &yearText,
                                            const QString &shift, QString &message);

// The years that hold records, newest first.
std::optional<QList<int>> yearsWithRecords(const QSqlDatabase &database, QString &message);
// The year box's list: those years and the current year, newest first.
QStringList yearChoices(const QList<int> &yearsWithRecords, int currentYear);
// The year the box starts on: the newest with records, else the current year.
int startingYear(const QList<int> &yearsWithRecords, int currentYear);

// The texts the window shows.
QString recordCountCaption(qint64 count);            // 共有记录:  N 条
QString annualChartTitle(const QString &yearText, const QString &shift); // 2006年月度夜班故障频率图表
QString noAnnualRecordsMessage(const QString &yearText); // 抱歉！无2006年度故障统计记录!

} // namespace quorin::statistics
