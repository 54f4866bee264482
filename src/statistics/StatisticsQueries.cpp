#include "statistics/StatisticsQueries.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <cmath>

namespace quorin::statistics {

namespace {

QVariantList periodValues(const PeriodFilter &filter)
{
    QVariantList values{dateText(filter.start), dateText(filter.end)};
    if (!filter.allShifts())
        values << filter.shift;
    return values;
}

const char *choose(const PeriodFilter &filter, const char *all, const char *ofShift)
{
    return filter.allShifts() ? all : ofShift;
}

} // namespace

bool PeriodFilter::allShifts() const
{
    return shift == QString::fromUtf8(kAllShifts);
}

qint64 rankedCount(const QString &boxText)
{
    return roundHalfEvenToInteger(leadingNumber(boxText));
}

std::optional<int> yearOf(const QString &boxText)
{
    bool ok = false;
    const int year = boxText.trimmed().toInt(&ok);
    if (!ok || year < 1 || year > 9999)
        return std::nullopt;
    return year;
}

BoundStatement periodRecordsStatement(const PeriodFilter &filter)
{
    return {QString::fromUtf8(choose(filter, kPeriodRecords, kPeriodRecordsOfShift)), periodValues(filter)};
}

BoundStatement periodTotalsStatement(const PeriodFilter &filter)
{
    return {QString::fromUtf8(choose(filter, kPeriodTotals, kPeriodTotalsOfShift)), periodValues(filter)};
}

BoundStatement faultTypeRankingStatement(const PeriodFilter &filter, qint64 n)
{
    QVariantList values = periodValues(filter);
    values << n;
    return {QString::fromUtf8(choose(filter, kFaultTypeRanking, kFaultTypeRankingOfShift)), values};
}

BoundStatement equipmentRankingStatement(const QDate &start, const QDate &end, EquipmentOrder order)
{
    return {QString::fromUtf8(order == EquipmentOrder::ByCount ? kEquipmentRankingByCount : kEquipmentRankingByHours),
            {dateText(start), dateText(end)}};
}

BoundStatement equipmentHistoryStatement(const QString &equipment, const QDate &start, const QDate &end)
{
    return {QString::fromUtf8(kEquipmentHistory), {equipment, dateText(start), dateText(end)}};
}

BoundStatement monthlyFiguresStatement(int year, const QString &shift)
{
    const PeriodFilter filter{QDate(year, 1, 1), QDate(year, 12, 31), shift};
    return {QString::fromUtf8(choose(filter, kMonthlyFigures, kMonthlyFiguresOfShift)), periodValues(filter)};
}

std::optional<db::RecordSet> runQuery(const BoundStatement &statement, QString &message, const QSqlDatabase &database)
{
    db::SqlOutcome outcome = db::ExecuteSql(database, statement.text, statement.values, message);
    if (!outcome || !outcome.records)
        return std::nullopt;
    return std::move(*outcome.records);
}

std::optional<db::RecordSet> periodRecords(const PeriodFilter &filter, QString &message, const QSqlDatabase &database)
{
    return runQuery(periodRecordsStatement(filter), message, database);
}

std::optional<PeriodTotals> periodTotals(const PeriodFilter &filter, QString &message, const QSqlDatabase &database)
{
    const auto records = runQuery(periodTotalsStatement(filter), message, database);
    if (!records)
        return std::nullopt;
    PeriodTotals totals;
    const auto total = [&](int column) {
        const QVariant value = records->value(0, column);
        return value.isNull() ? QString() : formatTotal(value.toDouble());
    };
    totals.hours = total(0);
    totals.count = total(1);
    return totals;
}

std::optional<db::RecordSet> faultTypeRanking(const PeriodFilter &filter, qint64 n, QString &message,
                                              const QSqlDatabase &database)
{
    return runQuery(faultTypeRankingStatement(filter, n), message, database);
}

std::optional<db::RecordSet> equipmentRanking(const QDate &start, const QDate &end, EquipmentOrder order,
                                              QString &message, const QSqlDatabase &database)
{
    return runQuery(equipmentRankingStatement(start, end, order), message, database);
}

std::optional<QStringList> equipmentNumbers(QString &message, const QSqlDatabase &database)
{
    const auto records = runQuery({QString::fromUtf8(kEquipmentNumbers), {}}, message, database);
    if (!records)
        return std::nullopt;
    QStringList numbers;
    for (qint64 r = 0; r < records->recordCount(); ++r)
        numbers << records->text(r, 0);
    return numbers;
}

std::optional<db::RecordSet> equipmentHistory(const QString &equipment, const QDate &start, const QDate &end,
                                              QString &message, const QSqlDatabase &database)
{
    return runQuery(equipmentHistoryStatement(equipment, start, end), message, database);
}

std::optional<db::RecordSet> monthlyFigures(const QString &yearText, const QString &shift, QString &message,
                                            const QSqlDatabase &database)
{
    const std::optional<int> year = yearOf(yearText);
    if (!year) {
        // No year can match such a text: the empty result, as a year without records.
        message = QStringLiteral("0");
        return db::RecordSet({QStringLiteral("月份"), QStringLiteral("累计故障时间"), QStringLiteral("累计故障次数")}, {});
    }
    return runQuery(monthlyFiguresStatement(*year, shift), message, database);
}

QString recordCountCaption(qint64 count)
{
    return QStringLiteral("共有记录:  %1 条").arg(count);
}

QString annualChartTitle(const QString &yearText, const QString &shift)
{
    return yearText + QStringLiteral("年月度") + shift + QStringLiteral("故障频率图表");
}

QString noAnnualRecordsMessage(const QString &yearText)
{
    return QStringLiteral("抱歉！无") + yearText + QStringLiteral("年度故障统计记录!");
}

QString stripingProgressText(int percent)
{
    return QStringLiteral("数据处理中，请稍候...%1%").arg(percent);
}

} // namespace quorin::statistics
