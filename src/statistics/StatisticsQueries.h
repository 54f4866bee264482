#pragma once

#include "db/DataStore.h"
#include "db/RecordSet.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quorin::statistics {

// The shift box's text that stands for every shift.
inline constexpr const char *kAllShifts = "所有";

// Statements in SQLite's dialect. Every value is bound; "?" in order as the builders below give them.
// The period list is ordered by the date index's own order, so the lazy grid's pages stay stable.
inline constexpr const char *kPeriodRecords =
    "SELECT * FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? ORDER BY 日期, 序号";
inline constexpr const char *kPeriodRecordsOfShift =
    "SELECT * FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND 班次 = ? ORDER BY 日期, 序号";

inline constexpr const char *kPeriodTotals =
    "SELECT sum(故障时间), sum(故障次数) FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?";
inline constexpr const char *kPeriodTotalsOfShift =
    "SELECT sum(故障时间), sum(故障次数) FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND 班次 = ?";

// First N fault types by occurrences, then hours; RANK keeps every type tied with the N-th. Hours
// compare as shown (to the micro-hour), so sums that differ only by binary noise tie.
// Only records whose fault name is in the catalogue take part (the join compares ignoring case).
inline constexpr const char *kFaultTypeRanking = R"sql(
SELECT 故障字段, 累计时间, 累计次数 FROM (
    SELECT 故障字段表.故障字段 AS 故障字段, SUM(故障登记表.故障时间) AS 累计时间,
           SUM(故障登记表.故障次数) AS 累计次数,
           RANK() OVER (ORDER BY SUM(故障登记表.故障次数) DESC, ROUND(SUM(故障登记表.故障时间), 6) DESC) AS 名次
    FROM 故障登记表 INNER JOIN 故障字段表 ON 故障登记表.故障名称 = 故障字段表.故障字段
    WHERE 故障登记表.日期 BETWEEN ? AND ?
    GROUP BY 故障字段表.故障字段)
WHERE 名次 <= ? ORDER BY 名次, 故障字段)sql";
inline constexpr const char *kFaultTypeRankingOfShift = R"sql(
SELECT 故障字段, 累计时间, 累计次数 FROM (
    SELECT 故障字段表.故障字段 AS 故障字段, SUM(故障登记表.故障时间) AS 累计时间,
           SUM(故障登记表.故障次数) AS 累计次数,
           RANK() OVER (ORDER BY SUM(故障登记表.故障次数) DESC, ROUND(SUM(故障登记表.故障时间), 6) DESC) AS 名次
    FROM 故障登记表 INNER JOIN 故障字段表 ON 故障登记表.故障名称 = 故障字段表.故障字段
    WHERE 故障登记表.日期 BETWEEN ? AND ? AND 故障登记表.班次 = ?
    GROUP BY 故障字段表.故障字段)
WHERE 名次 <= ? ORDER BY 名次, 故障字段)sql";

// Equipment of the period (every shift), by count then hours, or by hours then count.
inline constexpr const char *kEquipmentRankingByCount = R"sql(
SELECT 设备编号 AS 设备编号, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?
GROUP BY 设备编号 ORDER BY SUM(故障次数) DESC, ROUND(SUM(故障时间), 6) DESC, 设备编号)sql";
inline constexpr const char *kEquipmentRankingByHours = R"sql(
SELECT 设备编号 AS 设备编号, SUM(故障时间) AS 累计时间, SUM(故障次数) AS 累计次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?
GROUP BY 设备编号 ORDER BY ROUND(SUM(故障时间), 6) DESC, SUM(故障次数) DESC, 设备编号)sql";

// The equipment numbers in table order, for the history's equipment box.
inline constexpr const char *kEquipmentNumbers = "SELECT 设备编号 FROM 设备信息表 ORDER BY 序号";

// One equipment's records of the period, newest first (the number compares ignoring case).
inline constexpr const char *kEquipmentHistory =
    "SELECT * FROM 故障登记表 WHERE 设备编号 = ? AND 日期 BETWEEN ? AND ? ORDER BY 日期 DESC, 序号 DESC";

// Month-by-month sums of one year: one row per month that has records, months in numeric order.
// The year is given as its first and last day, which lets the date index find the rows.
inline constexpr const char *kMonthlyFigures = R"sql(
SELECT CAST(strftime('%m', 日期) AS INTEGER) AS 月份, SUM(故障时间) AS 累计故障时间, SUM(故障次数) AS 累计故障次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ?
GROUP BY CAST(strftime('%m', 日期) AS INTEGER) ORDER BY 月份)sql";
inline constexpr const char *kMonthlyFiguresOfShift = R"sql(
SELECT CAST(strftime('%m', 日期) AS INTEGER) AS 月份, SUM(故障时间) AS 累计故障时间, SUM(故障次数) AS 累计故障次数
FROM 故障登记表 WHERE 日期 BETWEEN ? AND ? AND 班次 = ?
GROUP BY CAST(strftime('%m', 日期) AS INTEGER) ORDER BY 月份)sql";

// A statement with the values for its placeholders.
struct BoundStatement {
    QString text;
    QVariantList values;
};

// A period and a shift as the statistics window's first tab sets them.
struct PeriodFilter {
    QDate start; // inclusive
    QDate end;   // inclusive
    QString shift = QString::fromUtf8(kAllShifts); // "所有": every shift; any other text exactly
    bool allShifts() const;
};

enum class EquipmentOrder { ByCount, ByHours };

// The count box's text as N: the leading number, halves rounded to the even neighbour; 0 without one.
qint64 rankedCount(const QString &boxText);

// The year box's text as a year; nothing when it is not a whole year number (1 to 9999).
std::optional<int> yearOf(const QString &boxText);

BoundStatement periodRecordsStatement(const PeriodFilter &filter);
BoundStatement periodTotalsStatement(const PeriodFilter &filter);
BoundStatement faultTypeRankingStatement(const PeriodFilter &filter, qint64 n);
BoundStatement equipmentRankingStatement(const QDate &start, const QDate &end, EquipmentOrder order);
BoundStatement equipmentHistoryStatement(const QString &equipment, const QDate &start, const QDate &end);
BoundStatement monthlyFiguresStatement(int year, const QString &shift);

// Runs a bound statement; nothing (and the "查询错误: …" text in message) when it fails.
std::optional<db::RecordSet> runQuery(const BoundStatement &statement, QString &message,
                                      const QSqlDatabase &database = db::applicationDatabase());

// The totals of a period as they are shown: shortest number texts ("37.5", "2"); empty texts when
// the period has no records.
struct PeriodTotals {
    QString hours;
    QString count;
};

// Each: the result, or nothing with the "查询错误: …" text in message.
std::optional<db::RecordSet> periodRecords(const PeriodFilter &filter, QString &message,
                                           const QSqlDatabase &database = db::applicationDatabase());
std::optional<PeriodTotals> periodTotals(const PeriodFilter &filter, QString &message,
                                         const QSqlDatabase &database = db::applicationDatabase());
std::optional<db::RecordSet> faultTypeRanking(const PeriodFilter &filter, qint64 n, QString &message,
                                              const QSqlDatabase &database = db::applicationDatabase());
std::optional<db::RecordSet> equipmentRanking(const QDate &start, const QDate &end, EquipmentOrder order,
                                              QString &message,
                                              const QSqlDatabase &database = db::applicationDatabase());
std::optional<QStringList> equipmentNumbers(QString &message,
                                            const QSqlDatabase &database = db::applicationDatabase());
std::optional<db::RecordSet> equipmentHistory(const QString &equipment, const QDate &start, const QDate &end,
                                              QString &message,
                                              const QSqlDatabase &database = db::applicationDatabase());
// Columns 月份, 累计故障时间, 累计故障次数. A year text that is no year gives an empty result.
std::optional<db::RecordSet> monthlyFigures(const QString &yearText, const QString &shift, QString &message,
                                            const QSqlDatabase &database = db::applicationDatabase());

// The texts the window shows.
QString recordCountCaption(qint64 count);            // 共有记录:  N 条
QString annualChartTitle(const QString &yearText, const QString &shift); // 2006年月度夜班故障频率图表
QString noAnnualRecordsMessage(const QString &yearText); // 抱歉！无2006年度故障统计记录!
QString stripingProgressText(int percent);           // 数据处理中，请稍候...50%

} // namespace quorin::statistics
