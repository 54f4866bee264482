/*
 * Builds one fault type's result row from its records. CycleWorkTable collects the records in the
 * order they are appended; AppendCycleRecord compares each record with the one kept just before it
 * and marks the record when it ends a counted cycle. BuildCycleResultRow then feeds the first
 * record's hours and every marked cycle into a CycleSums, which divides, rounds and formats the
 * figures into text cells. ResetCycleWorkTable has to come between fault types, because the
 * comparison always looks at the last row kept. The headings, field names and record set here
 * share one column order with CycleResultRow::cells().
 */
#include "analysis/CycleStatistics.h"

#include "db/TextHelpers.h"

#include <cmath>
#include <limits>

namespace quorin::analysis {

namespace {

// Rounded down, also for negative quotients (a plain integer division would round towards 0).
qint64 floorDivide(qint64 numerator, qint64 denominator)
{
    // Worked case: -7 / 2 gives -3 with remainder -1; the signs differ, so the quotient becomes
    // -4. For 7 / 2 the remainder is 1 but the signs agree, so it stays 3.
    qint64 quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;
    return quotient;
}

} // namespace

// The column numbers follow cycleResultHeadings() and cycleResultFieldNames(), and the sort code
// and the CSV unit table index by them too, so all of these must change together.
QString CycleResultRow::cell(int column) const
{
    switch (column) {
    case 0: return ID;
    case 1: return gzlx;
    case 2: return pjgzzq;
    case 3: return pjtjsj;
    case 4: return mingzzq;
    case 5: return maxgzzq;
    case 6: return tjybsl;
    case 7: return lbgx;
    case 8: return sk;
    default: return {};
    }
}

QStringList CycleResultRow::cells() const
{
    return {ID, gzlx, pjgzzq, pjtjsj, mingzzq, maxgzzq, tjybsl, lbgx, sk};
}

QStringList cycleResultHeadings()
{
    return {QStringLiteral("序号"),         QStringLiteral("故障类型"),     QStringLiteral("平均故障周期"),
            QStringLiteral("平均停机时间"), QStringLiteral("最短故障周期"), QStringLiteral("最长故障周期"),
            QStringLiteral("统计样本数量"), QStringLiteral("比例关系"),     QStringLiteral("是否受控")};
}

QStringList cycleResultFieldNames()
{
    return {QStringLiteral("ID"),      QStringLiteral("gzlx"),    QStringLiteral("pjgzzq"),
            QStringLiteral("pjtjsj"),  QStringLiteral("mingzzq"), QStringLiteral("maxgzzq"),
            QStringLiteral("tjybsl"),  QStringLiteral("lbgx"),    QStringLiteral("sk")};
}

db::RecordSet cycleResultRecords(const QList<CycleResultRow> &rows)
{
    QList<QVariantList> records;
    records.reserve(rows.size());
    for (const CycleResultRow &row : rows) {
        QVariantList record;
        // Every cell goes in as a string, the row number too, so the report binds text exactly as
        // the grid shows it.
        for (const QString &cell : row.cells())
            record.append(cell);
        records.append(record);
    }
    return db::RecordSet(cycleResultFieldNames(), records);
}

void CycleWorkTable::ResetCycleWorkTable()
{
    m_rows.clear(); // keeps the capacity for the next fault type
}

void CycleWorkTable::AppendCycleRecord(const QString &faultType, const QString &equipmentNo, const QDate &faultDate,
                                       double faultHours, double minIntervalDays)
{
    // cycleDays starts empty. The first row of a table is appended to an empty vector, so it never
    // ends a cycle.
    CycleWorkRow row{faultType, equipmentNo, faultDate, faultHours, std::nullopt};
    if (!m_rows.empty()) {
        const CycleWorkRow &previous = m_rows.back();
        // The data file treats numbers differing only in letter case as one equipment, so they
        // are one here too: a cycle must not break because one record was typed in capitals.
        if (sameFoldedText(previous.faultType, faultType) && sameFoldedText(previous.equipmentNo, equipmentNo)) {
            const qint64 gap = previous.faultDate.daysTo(faultDate);
            // Worked case: records 3 days apart with minIntervalDays 2 give cycleDays 3. With
            // minIntervalDays 5 the row stays uncounted but is still appended, so the next record
            // is measured from it.
            if (double(gap) >= minIntervalDays)
                row.cycleDays = gap;
        }
    }
    m_rows.push_back(std::move(row));
}

void CycleSums::addHours(double hours)
{
    // The sum is rounded after every addition, so the order of the records matters. Adding 0.5 to
    // 2 gives 2.5, which rounds to 2; adding 1.5 to 2 gives 3.5, which rounds to 4.
    m_stop = saturatedInt64(roundHalfEven(double(m_stop) + hours));
}

void CycleSums::addFirstHours(double hours)
{
    addHours(hours);
}

void CycleSums::addCycle(qint64 days, double hours)
{
    addHours(hours);
    ++m_cycles;
    m_sumDays += days;
    m_last = days;
    // The first counted cycle sets both extremes; each later cycle can only widen them.
    if (m_cycles == 1) {
        m_shortest = days;
        m_longest = days;
    } else {
        if (days > m_longest)
            m_longest = days;
        if (days < m_shortest)
            m_shortest = days;
    }
}

std::optional<CycleResultRow> CycleSums::resultRow(const QString &faultType, double maintenanceCycleDays,
                                                   qint64 rowNumber) const
{
    // Only the last counted cycle decides, as the rule has always been: a table whose last
    // counted cycle is a same-day repeat yields nothing.
    if (m_last <= 0 || !(maintenanceCycleDays > 0))
        return std::nullopt;

    // Worked case: cycles of 8, 9 and 10 days give a sum of 27, so the mean is 27 / 3 = 9. The
    // stoppage is divided by cycles + 1, because the samples include the first record, which ends
    // no cycle. So 10 hours over 4 samples gives 2.
    const qint64 meanCycle = floorDivide(m_sumDays, m_cycles);
    const qint64 meanStop = floorDivide(m_stop, m_cycles + 1);
    // With T = 30 the ratio is floor(9 / 30) = 0, giving "0T" and "X". Adding 0.0 turns a negative
    // zero into a positive zero, so "-0" is never printed.
    const double ratio = std::floor(double(meanCycle) / maintenanceCycleDays) + 0.0;

    const QString day = QStringLiteral("天");
    CycleResultRow result;
    result.ID = formatWholeNumber(rowNumber);
    result.gzlx = faultType;
    result.pjgzzq = formatWholeNumber(meanCycle) + day;
    result.pjtjsj = formatWholeNumber(meanStop) + QStringLiteral("小时");
    result.mingzzq = formatWholeNumber(m_shortest) + day;
    result.maxgzzq = formatWholeNumber(m_longest) + day;
    result.tjybsl = formatWholeNumber(m_cycles + 1);
    result.lbgx = QString::number(ratio, 'f', 0) + u'T';
    // "V" when the mean cycle is at least one T; otherwise "X".
    result.sk = ratio < 1 ? QStringLiteral("X") : QStringLiteral("V");
    return result;
}

std::optional<CycleResultRow> CycleWorkTable::BuildCycleResultRow(const QString &faultType, double maintenanceCycleDays,
                                                                  qint64 rowNumber) const
{
    if (m_rows.empty() || !(maintenanceCycleDays > 0))
        return std::nullopt;
    CycleSums sums;
    // The first row's hours are added here. Because that row never carries a cycle, the loop below
    // does not count them a second time.
    sums.addFirstHours(m_rows.front().faultHours);
    for (const CycleWorkRow &row : m_rows) {
        if (row.cycleDays)
            sums.addCycle(*row.cycleDays, row.faultHours);
    }
    return sums.resultRow(faultType, maintenanceCycleDays, rowNumber);
}

} // namespace quorin::analysis
