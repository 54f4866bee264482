#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorin::inspection {

// What decides which inspections are due. The window, the start-up check, the report and
// `quorin-cli due` share these defaults.
struct DueParameters {
    QDate today;                 // injected, never read from the clock here
    qint64 horizonDays = 14;     // 近期: inspect-by within today + horizon
    qint64 leadDays = 3;         // inspect this many days before the expected failure
    qint64 lookBackYears = 3;    // records of the last N years up to today
    double minIntervalDays = 3;  // a shorter gap to the previous record is a repeat, not a failure
    qint64 minFailures = 3;      // pairs without a fitted type and with fewer failures are not listed
    bool showMonitoring = false; // list the pairs whose type shows no wear-out too
    bool byModel = false;        // 按型号分组: each fault type fitted within each model

    // First day of the look-back window.
    QDate lookBackStart() const;
};

inline constexpr qint64 kDefaultHorizonDays = 14;
inline constexpr qint64 kDefaultLeadDays = 3;
inline constexpr qint64 kDefaultLookBackYears = 3;
// Bounds the window's and the CLI's inputs are held to (a horizon beyond ten years says nothing).
inline constexpr qint64 kMaxHorizonDays = 3650;
inline constexpr qint64 kMaxLeadDays = 365;
inline constexpr qint64 kMaxLookBackYears = 50;

DueParameters defaultDueParameters(const QDate &today);

enum class DueStatus {
    Overdue,   // 已逾期: the inspect-by date is before today
    Today,     // 今日
    Upcoming,  // 近期: after today, within the horizon
    NotListed, // beyond the horizon
};
QString dueStatusText(DueStatus status);

// Why a pair is listed (依据).
enum class DueBasis {
    ReplacementDue, // 预防更换到期: its type's recommended cycle t* runs out
    Risk,           // 风险 N%: its chance of failing within the horizon is well above the type's average
    MeanInterval,   // 平均间隔（数据不足）: no fit for its type; the pair's own mean gap between failures
    NotWearingOut,  // 未见耗损（宜状态监测）: the type's fit shows no wear-out; listed only when asked
};

// The filters of the window and the CLI: empty means every equipment / fault type. Names compare
// as the data file compares them (ASCII letter case ignored).
struct DueFilter {
    QStringList equipmentNumbers;
    QStringList faultTypes;
};

} // namespace quorin::inspection
