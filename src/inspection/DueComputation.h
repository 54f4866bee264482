#pragma once

#include "inspection/DueParameters.h"
#include "inspection/TypeLifeModel.h"
#include "reliability/FailureSeries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::inspection {

// What the list reads of one pair's lives (as reliability::FailureSeries tells them): kept per pair
// instead of the lives themselves, which go to the fault type's fit.
struct PairLives {
    qint64 failureCount = 0;
    QDate firstFailure; // each failure's first record
    QDate lastFailure;
    QDate lastRenewal;  // start of the running life (上次更新); invalid when none is known

    static PairLives of(const reliability::FailureSeries &series);
    // Days the running life has lasted by `today`; 0 when no life is known.
    double ageDays(const QDate &today) const { return lastRenewal.isValid() ? double(lastRenewal.daysTo(today)) : 0; }
};

// One equipment and fault type as the due list sees it: its lives in the look-back window, with the
// renewals by work, and the last inspection that found it sound.
struct PairHistory {
    QString equipmentNo;
    QString faultType;
    PairLives lives;
    QDate lastSoundInspection;
};

// One inspection: which machine, which fault, when, and why.
struct DueRow {
    QString equipmentNo;
    QString equipmentName; // from the register; empty when the number is not registered
    QString model;         // 型号
    QString location;      // 位置
    QString faultType;
    qint64 failureCount = 0;
    QDate lastFailure;     // the first record of the last failure
    QDate lastRenewal;     // 上次更新: the last failure's last record or a later renewal by work
    DueBasis basis = DueBasis::MeanInterval;
    std::optional<double> intervalDays; // t* or the mean interval; none for a risk item
    double riskChance = 0;              // a risk item's chance of failing within the horizon
    QDate expectedNext;                 // none for a risk item
    QDate inspectBy;
    DueStatus status = DueStatus::NotListed;

    // The cells in the column order of dueHeadings().
    QStringList cells() const;
    bool operator==(const DueRow &) const = default;
};

// 设备编号,设备名称,型号,位置,故障类型,失效次数,上次更新,依据,间隔天,预计下次故障,点检日期,状态
QStringList dueHeadings();
// The interval as the list shows it: one decimal ("10.5").
QString intervalText(double days);
// "预防更换到期", "风险 37%", "平均间隔（数据不足）", "未见耗损（宜状态监测）".
QString dueBasisText(const DueRow &row);

// Whole days from the last renewal to the expected next failure: the interval rounded down (an
// inspection a day early costs less than one a day late), at least one day.
qint64 expectedGapDays(double intervalDays);

DueStatus dueStatusOf(const QDate &inspectBy, const QDate &today, qint64 horizonDays);

// A risk item is listed when its chance of failing within the horizon is at least this many times
// the type's average chance over the horizon (horizon / mean life).
inline constexpr double kRiskFactor = 1.5;

// The row of one pair, or nothing when it has nothing to say:
// - its fault type has a recommended cycle t*: 预防更换到期 at the last renewal + t*, inspect-by that
//   less the lead; when that is not yet within the horizon, the risk rule below may still list it;
// - its type has a fit that wears out: 点检（风险）, inspect-by today, when the chance of failing within
//   the horizon at its age, 1 − R(a + H)/R(a), is at least kRiskFactor × H / mean life;
// - its type has a fit that does not wear out: with enough failures a 未见耗损 row on the mean interval,
//   which the list shows only when asked (the time since the last failure says nothing of the next);
// - its type cannot be fitted: with enough failures the pair's mean interval (数据不足).
// A 点检 found 正常 on day D, not before the last renewal, moves inspect-by to at least D + lead. The
// row's status says whether it is listed.
std::optional<DueRow> dueRowFor(const PairHistory &pair, const TypeLifeModel &model, const DueParameters &parameters);

// List order: inspect-by date, location, the higher risk first, then equipment and fault type in list
// text order.
bool dueRowLess(const DueRow &left, const DueRow &right);

} // namespace quorin::inspection
