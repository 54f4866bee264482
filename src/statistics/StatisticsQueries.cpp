/*
 * Builds and runs the statistics statements. Each pairs an SQL text, chosen by engine, by shift
 * filter and for grouped queries by period reach, with its bound values, and record lists also
 * carry an ordering key. Period queries run through runPeriodQuery, which turns a 64-bit overflow
 * of the sums into a message naming the period. The results become totals; fault-type counts
 * ranked by count, then hours to the micro-hour, then name, whose competition ranks share ties;
 * equipment rankings sorted both by count and by hours; monthly figures padded to twelve months;
 * and the years with records, found by probing back one year at a time.
 */
#include "statistics/StatisticsQueries.h"

#include "db/Dialect.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace quorin::statistics {

namespace {

QVariantList periodValues(const PeriodFilter &filter)
{
    // Start and end go in as date text, and the shift is added only when one shift is chosen,
    // which is the extra parameter the OfShift statements take.
    QVariantList values{dateText(filter.start), dateText(filter.end)};
    if (!filter.allShifts())
        values << filter.shift;
    return values;
}

const db::DialectStatement &choose(const PeriodFilter &filter, const db::DialectStatement &all,
                                   const db::DialectStatement &ofShift)
{
    return filter.allShifts() ? all : ofShift;
}

// Hours compare as shown (to the micro-hour), so sums that differ only by binary noise tie.
double shownHours(double hours)
{
    // Both 1.0000001 and 1.0000004 hours round to 1000000, so the two sums tie.
    return std::round(hours * 1e6);
}

QString totalText(const QVariant &value)
{
    // A null sum, as an empty period gives, becomes empty text rather than 0.
    return value.isNull() ? QString() : formatTotal(value.toDouble());
}

// Where the period's records lie, for choosing the index a grouped statement reads.
PeriodReach reachOf(const QSqlDatabase &database, const QDate &start, const QDate &end, Grouping grouping)
{
    // A failed span query is not reported: its message is dropped and the short form is used.
    QString ignored;
    const auto span = runQuery(database, {QString::fromUtf8(kDataSpan), {}}, ignored);
    if (!span || span->isEmpty())
        return PeriodReach::Short;
    // The span query's single row holds the first and the last record date as text.
    return periodReach(start, end, parseDateText(span->text(0, 0)), parseDateText(span->text(0, 1)), grouping);
}

// A period query that fails because a sum of counts outgrows 64 bits (a file written by another
// program with absurd counts) says so, naming the period; other failures keep the engine's words.
std::optional<db::RecordSet> runPeriodQuery(const QSqlDatabase &database, const StatisticsStatement &statement,
                                            const QDate &start, const QDate &end, QString &message)
{
    // Engine's own message is kept unless the error is recognised as an overflow.
    const BoundStatement spoken = statement.in(database);
    db::SqlOutcome outcome = db::ExecuteSql(database, spoken.text, spoken.values, message);
    if (outcome && outcome.records)
        return std::move(*outcome.records);
    // SQLite reports the overflow with the generic error code; its text is the only sign. A server
    // says "out of range" (SQLSTATE 22003) when the sum does not fit its 64-bit integer.
    if (outcome.error.databaseText().contains(QLatin1String("integer overflow"))
        || outcome.error.nativeErrorCode() == QLatin1String("22003"))
        message = periodOverflowMessage(start, end);
    return std::nullopt;
}

const QStringList &rankingColumns()
{
    static const QStringList columns{QStringLiteral("故障字段"), QStringLiteral("累计时间"), QStringLiteral("累计次数")};
    return columns;
}

} // namespace

bool PeriodFilter::allShifts() const
{
    // The shift text must equal kAllShifts exactly; any other text filters on that shift.
    return shift == QString::fromUtf8(kAllShifts);
}

QString periodOverflowMessage(const QDate &start, const QDate &end)
{
    return QStringLiteral("%1 至 %2 的故障次数合计超出可计算的范围：数据文件中有异常大的故障次数，无法统计。")
        .arg(dateText(start), dateText(end));
}

PeriodReach periodReach(const QDate &start, const QDate &end, const QDate &dataFirst, const QDate &dataLast,
                        Grouping grouping)
{
    // Invalid data dates, or a reversed data span or period, fall back to the short form.
    if (!dataFirst.isValid() || !dataLast.isValid() || dataLast < dataFirst || end < start)
        return PeriodReach::Short;
    const QDate from = std::max(start, dataFirst);
    const QDate to = std::min(end, dataLast);
    if (to < from)
        return PeriodReach::Short;
    // Measured: sorting 1/14 of the records by fault name (1/11 by equipment number) costs about as
    // much as reading all of them in group order.
    const qint64 share = grouping == Grouping::FaultTypes ? 14 : 11;
    // Days are counted inclusively. With data spanning 1400 days and fault types (share 14), an
    // overlap of 100 days gives 1400 ≥ 1400, so Long; 99 days gives 1386, so Short.
    return (from.daysTo(to) + 1) * share >= dataFirst.daysTo(dataLast) + 1 ? PeriodReach::Long : PeriodReach::Short;
}

qint64 rankedCount(const QString &boxText)
{
    // The box's leading number is rounded half to even, so 2.5 gives 2 and 3.5 gives 4.
    return roundHalfEvenToInteger(leadingNumber(boxText));
}

std::optional<int> yearOf(const QString &boxText)
{
    bool ok = false;
    // Surrounding spaces are ignored; text that is not a whole number, or a year outside 1–9999,
    // gives no year.
    const int year = boxText.trimmed().toInt(&ok);
    if (!ok || year < 1 || year > 9999)
        return std::nullopt;
    return year;
}

QStringList recordKey()
{
    return {QStringLiteral("日期"), QStringLiteral("序号")};
}

BoundStatement StatisticsStatement::in(db::Engine engine) const
{
    // Without an ordering key the text is used as it is; otherwise OrderedSelection wraps it with
    // the key and direction, and the values stay the same.
    const QString text = statement.text(engine);
    if (orderKey.isEmpty())
        return {text, values};
    return {db::OrderedSelection{text, values, orderKey, descending}.orderedText(), values};
}

BoundStatement StatisticsStatement::in(const QSqlDatabase &database) const
{
    return in(db::engineOf(database));
}

db::OrderedSelection periodRecordsSelection(const PeriodFilter &filter, db::Engine engine)
{
    // Period records are ordered by date and serial number ascending; equipment history below uses
    // the same key descending, newest first.
    return {choose(filter, kPeriodRecords, kPeriodRecordsOfShift).text(engine), periodValues(filter), recordKey(), false};
}

db::OrderedSelection equipmentHistorySelection(const QString &equipment, const QDate &start, const QDate &end,
                                               db::Engine engine)
{
    return {kEquipmentHistory.text(engine), {equipment, dateText(start), dateText(end)}, recordKey(), true};
}

StatisticsStatement periodRecordsStatement(const PeriodFilter &filter)
{
    return {choose(filter, kPeriodRecords, kPeriodRecordsOfShift), periodValues(filter), recordKey(), false};
}

StatisticsStatement periodTotalsStatement(const PeriodFilter &filter)
{
    return {choose(filter, kPeriodTotals, kPeriodTotalsOfShift), periodValues(filter)};
}

StatisticsStatement faultTypeCountsStatement(const PeriodFilter &filter, PeriodReach reach)
{
    return {reach == PeriodReach::Long ? choose(filter, kFaultTypeCountsLong, kFaultTypeCountsLongOfShift)
                                       : choose(filter, kFaultTypeCountsShort, kFaultTypeCountsShortOfShift),
            periodValues(filter)};
}

StatisticsStatement equipmentCountsStatement(const QDate &start, const QDate &end, PeriodReach reach)
{
    // Equipment counts take no shift: only the dates are bound.
    return {reach == PeriodReach::Long ? kEquipmentCountsLong : kEquipmentCountsShort, {dateText(start), dateText(end)}};
}

StatisticsStatement equipmentHistoryStatement(const QString &equipment, const QDate &start, const QDate &end)
{
    return {kEquipmentHistory, {equipment, dateText(start), dateText(end)}, recordKey(), true};
}

StatisticsStatement monthlyFiguresStatement(int year, const QString &shift)
{
    // The whole calendar year, 1 January to 31 December, filtered like any period.
    const PeriodFilter filter{QDate(year, 1, 1), QDate(year, 12, 31), shift};
    return {choose(filter, kMonthlyFigures, kMonthlyFiguresOfShift), periodValues(filter)};
}

std::optional<db::RecordSet> runQuery(const QSqlDatabase &database, const StatisticsStatement &statement,
                                      QString &message)
{
    return runQuery(database, statement.in(database), message);
}

std::optional<db::RecordSet> runQuery(const QSqlDatabase &database, const BoundStatement &statement, QString &message)
{
    db::SqlOutcome outcome = db::ExecuteSql(database, statement.text, statement.values, message);
    // A failure, or a statement that returned no record set, gives no result; message keeps
    // whatever ExecuteSql set.
    if (!outcome || !outcome.records)
        return std::nullopt;
    return std::move(*outcome.records);
}

std::optional<PeriodTotals> periodTotals(const QSqlDatabase &database, const PeriodFilter &filter, QString &message)
{
    const auto records = runPeriodQuery(database, periodTotalsStatement(filter), filter.start, filter.end, message);
    if (!records)
        return std::nullopt;
    PeriodTotals totals;
    // The totals statement yields one row: the record count, then the summed hours and counts.
    totals.records = records->value(0, 0).toLongLong();
    totals.hours = totalText(records->value(0, 1));
    totals.count = totalText(records->value(0, 2));
    return totals;
}

std::optional<QList<TypeCount>> faultTypeCounts(const QSqlDatabase &database, const PeriodFilter &filter,
                                                QString &message)
{
    const auto records =
        runPeriodQuery(database, faultTypeCountsStatement(filter, reachOf(database, filter.start, filter.end, Grouping::FaultTypes)),
                       filter.start, filter.end, message);
    if (!records)
        return std::nullopt;
    QList<TypeCount> types;
    types.reserve(records->recordCount());
    for (qint64 r = 0; r < records->recordCount(); ++r)
        types << TypeCount{records->text(r, 0), records->value(r, 1).toDouble(), records->value(r, 2).toLongLong()};
    // Ranking is by count descending, then shown hours descending, then name ignoring case. Being
    // stable, the sort keeps the query's order for types equal under all three keys.
    std::stable_sort(types.begin(), types.end(), [](const TypeCount &a, const TypeCount &b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (shownHours(a.hours) != shownHours(b.hours))
            return shownHours(a.hours) > shownHours(b.hours);
        return a.type.compare(b.type, Qt::CaseInsensitive) < 0;
    });
    return types;
}

db::RecordSet rankedFaultTypes(const QList<TypeCount> &ranked, qint64 n)
{
    db::RecordSet table(rankingColumns(), {});
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        const TypeCount &t = ranked[i];
        // A type tied with the one before it shares its rank, so it stays in whenever that one does.
        const bool tiedWithPrevious = i > 0 && ranked[i - 1].count == t.count
            && shownHours(ranked[i - 1].hours) == shownHours(t.hours);
        if (qint64(i) >= n && !tiedWithPrevious)
            break;
        table.appendRow({t.type, t.hours, t.count});
    }
    return table;
}

QList<qint64> competitionRanks(const db::RecordSet &ranked)
{
    QList<qint64> ranks;
    ranks.reserve(ranked.recordCount());
    for (qint64 r = 0; r < ranked.recordCount(); ++r) {
        const bool tied = r > 0 && ranked.value(r, 2).toLongLong() == ranked.value(r - 1, 2).toLongLong()
            && shownHours(ranked.value(r, 1).toDouble()) == shownHours(ranked.value(r - 1, 1).toDouble());
        // r + 1 is the 1-based position, and a tied row repeats the previous rank, so the ranks
        // run 1, 2, 2, 4 rather than 1, 2, 2, 3.
        ranks << (tied ? ranks.last() : r + 1);
    }
    return ranks;
}

std::optional<db::RecordSet> faultTypeRanking(const QSqlDatabase &database, const PeriodFilter &filter, qint64 n,
                                              QString &message)
{
    const auto types = faultTypeCounts(database, filter, message);
    if (!types)
        return std::nullopt;
    return rankedFaultTypes(*types, n);
}

std::optional<EquipmentRanking> equipmentRanking(const QSqlDatabase &database, const QDate &start, const QDate &end,
                                                 QString &message)
{
    const auto groups =
        runPeriodQuery(database, equipmentCountsStatement(start, end, reachOf(database, start, end, Grouping::Equipment)), start, end, message);
    if (!groups)
        return std::nullopt;
    // The values are kept as read, so both tables hold exactly what the query returned.
    struct Row {
        QVariant number, hours, count;
    };
    QList<Row> rows;
    rows.reserve(groups->recordCount());
    EquipmentRanking ranking;
    double hours = 0;
    qint64 count = 0;
    for (qint64 r = 0; r < groups->recordCount(); ++r) {
        rows << Row{groups->value(r, 0), groups->value(r, 1), groups->value(r, 2)};
        hours += groups->value(r, 1).toDouble();
        count += groups->value(r, 2).toLongLong();
        // Column 3 is each group's record count. The overall totals are formatted only when some
        // record exists, and otherwise keep their defaults.
        ranking.records += groups->value(r, 3).toLongLong();
    }
    if (ranking.records > 0) {
        ranking.hours = formatTotal(hours);
        // Counts are summed as 64-bit integers and converted to double only for formatting.
        ranking.count = formatTotal(double(count));
    }
    const auto byNumber = [](const Row &a, const Row &b) {
        return a.number.toString().compare(b.number.toString(), Qt::CaseInsensitive) < 0;
    };
    const auto table = [](const QList<Row> &sorted) {
        db::RecordSet set({QStringLiteral("设备编号"), QStringLiteral("累计时间"), QStringLiteral("累计次数")}, {});
        for (const Row &row : sorted)
            set.appendRow({row.number, row.hours, row.count});
        return set;
    };
    // The count table ranks by count, then shown hours, then equipment number ignoring case.
    // std::sort is not stable, so rows equal under all three keys may come in either order.
    std::sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (a.count.toLongLong() != b.count.toLongLong())
            return a.count.toLongLong() > b.count.toLongLong();
        if (shownHours(a.hours.toDouble()) != shownHours(b.hours.toDouble()))
            return shownHours(a.hours.toDouble()) > shownHours(b.hours.toDouble());
        return byNumber(a, b);
    });
    ranking.byCount = table(rows);
    // The same rows are sorted again, with hours first and count second.
    std::sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (shownHours(a.hours.toDouble()) != shownHours(b.hours.toDouble()))
            return shownHours(a.hours.toDouble()) > shownHours(b.hours.toDouble());
        if (a.count.toLongLong() != b.count.toLongLong())
            return a.count.toLongLong() > b.count.toLongLong();
        return byNumber(a, b);
    });
    ranking.byHours = table(rows);
    return ranking;
}

std::optional<QStringList> equipmentNumbers(const QSqlDatabase &database, QString &message)
{
    const auto records = runQuery(database, {QString::fromUtf8(kEquipmentNumbers), {}}, message);
    if (!records)
        return std::nullopt;
    QStringList numbers;
    for (qint64 r = 0; r < records->recordCount(); ++r)
        numbers << records->text(r, 0);
    return numbers;
}

std::optional<db::RecordSet> equipmentHistory(const QSqlDatabase &database, const QString &equipment,
                                              const QDate &start, const QDate &end, QString &message)
{
    return runQuery(database, equipmentHistoryStatement(equipment, start, end), message);
}

std::optional<db::RecordSet> monthlyFigures(const QSqlDatabase &database, const QString &yearText,
                                            const QString &shift, QString &message)
{
    db::RecordSet months({QStringLiteral("月份"), QStringLiteral("累计故障时间"), QStringLiteral("累计故障次数")}, {});
    const std::optional<int> year = yearOf(yearText);
    // No year can match unparseable text, so it gives the empty table with no query, and message
    // is untouched.
    if (!year)
        return months; // no year can match such a text: as a year without records
    const auto figures =
        runPeriodQuery(database, monthlyFiguresStatement(*year, shift), QDate(*year, 1, 1), QDate(*year, 12, 31), message);
    if (!figures)
        return std::nullopt;
    // A year without records gives the empty table, not twelve zero months.
    if (figures->isEmpty())
        return months;
    // Every month on the axis: one without records is 0, not left out.
    qint64 next = 0;
    // This merge needs the figures ascending by month. With rows for months 3 and 7 only, it
    // produces twelve rows with 0, 0 in the ten others.
    for (int month = 1; month <= 12; ++month) {
        if (next < figures->recordCount() && figures->value(next, 0).toInt() == month) {
            months.appendRow({month, figures->value(next, 1), figures->value(next, 2)});
            ++next;
        } else {
            months.appendRow({month, 0, 0});
        }
    }
    return months;
}

std::optional<QList<int>> yearsWithRecords(const QSqlDatabase &database, QString &message)
{
    QList<int> years;
    // On PostgreSQL, one query lists each year's last day, and each year is read from the first
    // four characters of that day's text.
    if (db::engineOf(database) == db::Engine::PostgreSQL) {
        const auto days = runQuery(database, {QString::fromUtf8(kYearLastDaysServer), {}}, message);
        if (!days)
            return std::nullopt;
        for (qint64 r = 0; r < days->recordCount(); ++r) {
            if (const std::optional<int> year = yearOf(days->text(r, 0).left(4)))
                years << *year;
        }
        return years;
    }
    // One index probe per year instead of reading every record. The first probe has no bound: a
    // server takes only real dates as values.
    QString before;
    // Each probe finds the latest day before the bound, records its year, and then bounds the next
    // probe by 1 January of that year. A last day of 2024-06-30 gives 2024, and the next probe,
    // before 2024-01-01, might land on 2021-12-03, skipping years without records. A null day ends
    // the loop.
    for (;;) {
        const BoundStatement probe = before.isEmpty() ? BoundStatement{QString::fromUtf8(kLastDay), {}}
                                                      : BoundStatement{QString::fromUtf8(kLastDayBefore), {before}};
        const auto last = runQuery(database, probe, message);
        if (!last)
            return std::nullopt;
        const QVariant day = last->value(0, 0);
        if (day.isNull())
            break;
        const std::optional<int> year = yearOf(day.toString().left(4));
        if (!year)
            break; // the schema accepts only real dates; stop rather than loop on anything else
        years << *year;
        // The year is padded to four digits, so 987 gives "0987-01-01", keeping the text
        // comparable with stored dates.
        before = QStringLiteral("%1-01-01").arg(*year, 4, 10, QLatin1Char('0'));
    }
    return years;
}

QStringList yearChoices(const QList<int> &yearsWithRecords, int currentYear)
{
    // The current year is always offered, even without records, and the choices run from the
    // newest year down.
    QList<int> years = yearsWithRecords;
    if (!years.contains(currentYear))
        years << currentYear;
    std::sort(years.begin(), years.end(), std::greater<>());
    QStringList texts;
    for (int year : years)
        texts << QString::number(year);
    return texts;
}

int startingYear(const QList<int> &yearsWithRecords, int currentYear)
{
    if (yearsWithRecords.isEmpty())
        return currentYear;
    // The latest year with records, not necessarily the current year.
    return *std::max_element(yearsWithRecords.begin(), yearsWithRecords.end());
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

} // namespace quorin::statistics
