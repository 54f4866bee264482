#pragma once

#include "db/RecordSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace quorin::analysis {

// One line of the result: one fault type. Every field is text, as the table shows it and as the
// report binds it by field name.
struct CycleResultRow {
    QString ID;      // 序号: production number of the row within its run
    QString gzlx;    // 故障类型
    QString pjgzzq;  // 平均故障周期, "9天"
    QString pjtjsj;  // 平均停机时间, "3小时"
    QString mingzzq; // 最短故障周期, "8天"
    QString maxgzzq; // 最长故障周期, "10天"
    QString tjybsl;  // 统计样本数量, "4"
    QString lbgx;    // 比例关系, "0T"
    QString sk;      // 是否受控, "V" or "X"

    static constexpr int kColumnCount = 9;
    // Column 0 is ID … column 8 is sk; an empty text outside 0..8.
    QString cell(int column) const;
    QStringList cells() const;
    bool operator==(const CycleResultRow &) const = default;
};

// The nine headings in column order ("序号" … "是否受控"); they are also the sort keys.
QStringList cycleResultHeadings();
// The nine field names in column order ("ID" … "sk").
QStringList cycleResultFieldNames();
// The rows as a record set with those field names, in the order given: what the report binds by name.
db::RecordSet cycleResultRecords(const QList<CycleResultRow> &rows);
// Column widths of the result table in twips (15 twips to a pixel at 96 dpi).
inline constexpr std::array<int, CycleResultRow::kColumnCount> kCycleResultColumnWidthsTwips = {
    600, 2400, 1300, 1300, 1300, 1300, 1300, 1000, 1000};

// The running figures of one fault type's table: its stoppage hours (rounded at every addition, halves
// to even) and its counted cycles.
class CycleSums {
public:
    // The table's first record: its hours count even though it ends no cycle.
    void addFirstHours(double hours);
    // A record that ends a counted cycle of `days`.
    void addCycle(qint64 days, double hours);
    // The result row, or none when no counted cycle ends the table above 0 days or when
    // maintenanceCycleDays is not above 0.
    std::optional<CycleResultRow> resultRow(const QString &faultType, double maintenanceCycleDays,
                                            qint64 rowNumber) const;

private:
    void addHours(double hours);
    qint64 m_stop = 0;
    qint64 m_cycles = 0;
    qint64 m_sumDays = 0;
    qint64 m_last = 0;
    qint64 m_shortest = 0;
    qint64 m_longest = 0;
};

struct CycleWorkRow {
    QString faultType;
    QString equipmentNo;
    QDate faultDate;
    double faultHours = 0;
    std::optional<qint64> cycleDays; // empty: no counted cycle
};

// The records of one fault type, equipment after equipment, each in date order, with the fault
// cycle of every record that ends one.
class CycleWorkTable {
public:
    void ResetCycleWorkTable();

    // Appends a record. It ends a cycle when the record just before it is of the same fault type
    // and equipment and lies at least minIntervalDays calendar days earlier; a shorter gap is a
    // repeat of the same fault and is not counted, but the next record is still measured from it.
    void AppendCycleRecord(const QString &faultType, const QString &equipmentNo, const QDate &faultDate,
                           double faultHours, double minIntervalDays);

    // The statistics of the table, or no row when no cycle ends it (the last counted cycle must be
    // above 0 days) or when maintenanceCycleDays is not above 0.
    std::optional<CycleResultRow> BuildCycleResultRow(const QString &faultType, double maintenanceCycleDays,
                                                      qint64 rowNumber) const;

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    const CycleWorkRow &row(qsizetype position) const { return m_rows[size_t(position)]; }

private:
    std::vector<CycleWorkRow> m_rows;
};

} // namespace quorin::analysis
