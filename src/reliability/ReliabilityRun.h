#pragma once

#include "analysis/CycleAnalysisRun.h"
#include "reliability/ReliabilityFigures.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace quorin::reliability {

// The cycle analysis's inputs (texts, as the boxes hold them) plus the cost ratio box.
struct ReliabilityRequest {
    analysis::CycleAnalysisRequest cycle;
    QString costRatio = QString::fromLatin1(kDefaultCostRatioText);
    bool byModel = false; // 按型号分组: one row per fault type and model

    static constexpr const char *kDefaultCostRatioText = "5";
};

inline constexpr const char *kRefuseCostRatio = "费用比应为大于0的数！请重新输入！";

// One fault type's result: its figures and the lives they were fitted to (for the plots), tallied: a
// row's size does not grow with the records.
struct ReliabilityRow {
    // The fault type, with its model when grouped: "轴承磨损（XJ-200）".
    QString label() const;

    qint64 number = 0; // 序号, in fault type list order
    QString faultType;
    std::optional<QString> model; // with 按型号分组: the model, or "未填型号"
    ReliabilityFigures figures;
    LifeTally completeDays;
    LifeTally suspensionDays;
};

struct ReliabilityResult {
    analysis::CycleRunStatus status = analysis::CycleRunStatus::Refused;
    QString message;
    analysis::AnalysisParameters parameters;
    ReliabilitySettings settings;
    QList<ReliabilityRow> rows; // in fault type list order
    bool completed() const { return status == analysis::CycleRunStatus::Completed; }
};

struct ReliabilityCallbacks {
    std::function<void(int percent)> progress; // at most once per whole percent
    std::function<void(const ReliabilityRow &row)> rowProduced;
};

// Reads the request and checks it: the cycle analysis's checks in their order, then the cost ratio.
std::optional<QString> checkReliabilityRequest(const ReliabilityRequest &request,
                                               analysis::AnalysisParameters &parameters,
                                               ReliabilitySettings &settings);

// Per selected fault type, the records of the selected equipment in the period (the cycle analysis's
// reader: a statement per type, or one ordered pass on a server for a long list; rows in list order either
// way) and the renewals by work of the period (预防更换,
// 修复: each ends a life as a suspension); every equipment with a record of the type takes part (the
// minimum frequency is the cycle analysis's alone). A row for every fault type with at least one
// failure. Grouped by model, a row for every fault type and model with a failure; there every
// machine of a model is observed from the latest of the period start, its 投用日期 and its first
// record: one without a failure of the type adds a suspension over its observation, one with
// failures a first life from that start to its first failure (machines without a model keep the
// ungrouped rule: nothing says they are alike).
ReliabilityResult runReliabilityAnalysis(const ReliabilityRequest &request, const QSqlDatabase &database,
                                         const ReliabilityCallbacks &callbacks = {});

} // namespace quorin::reliability
