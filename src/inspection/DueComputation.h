#pragma once

#include "inspection/DueParameters.h"
#include "reliability/WeibullFit.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::inspection {

// The failures of one equipment and fault type in the look-back window: repeats already merged,
// dates ascending.
struct PairFailures {
    QString equipmentNo;
    QString faultType;
    QList<QDate> failureDates;
    QDate lastRecord; // the last failure's last record (its last repeat): the repair that held
};

// What the work records say about one pair up to today.
struct PairWork {
    QDate lastRenewal;        // the last 预防更换 or 修复
    QDate lastSoundInspection; // the last 点检 found 正常
};


// One inspection: which machine, which fault, and when.
struct DueRow {
    QString equipmentNo;
    QString equipmentName; // from the register; empty when the number is not registered
    QString faultType;
    qint64 failureCount = 0;
    QDate lastFailure;
    QDate lastRenewal; // the later of the last failure's last record and the last renewal by work
    double intervalDays = 0;
    IntervalBasis basis = IntervalBasis::MeanInterval;
    QDate expectedNext;
    QDate inspectBy;
    DueStatus status = DueStatus::NotListed;

    // The cells in the column order of dueHeadings().
    QStringList cells() const;
    bool operator==(const DueRow &) const = default;
};

// 设备编号,故障类型,失效次数,上次故障,间隔天,依据,预计下次故障,点检日期,状态
QStringList dueHeadings();
// The interval as the list shows it: one decimal ("10.5").
QString intervalText(double days);

// The age since the last failure at which a Weibull(β, η) unit renewed by that failure has failed
// with probability one half: η·(ln 2)^(1/β).
double weibullMedianInterval(double beta, double eta);

// Whole days from the last failure to the expected next one: the interval rounded down (an
// inspection a day early costs less than one a day late), at least one day.
qint64 expectedGapDays(double intervalDays);

DueStatus dueStatusOf(const QDate &inspectBy, const QDate &today, qint64 horizonDays);

// The inspection of one pair, or nothing when it has fewer failures than the parameters ask for.
// With a fit of its fault type whose β is above 1 the interval is the fit's median life (威布尔),
// otherwise the pair's own mean interval (平均间隔). The row's status says whether it is listed.
// A renewal by work (预防更换, 修复) after the last failure restarts the age: the next failure is
// expected one interval after it. A 点检 found 正常 on day D, not before the last renewal, moves the
// inspect-by date to at least D + lead: the item was looked at and found sound.
std::optional<DueRow> dueRowFor(const PairFailures &pair, const std::optional<reliability::WeibullFit> &typeFit,
                                const DueParameters &parameters, const PairWork &work = {});

// List order: inspect-by date, then equipment and fault type in list text order.
bool dueRowLess(const DueRow &left, const DueRow &right);

} // namespace quorin::inspection
