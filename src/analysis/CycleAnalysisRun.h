#pragma once

#include "analysis/AnalysisParameters.h"
#include "analysis/CycleStatistics.h"
#include "analysis/ResultSorting.h"
#include "db/FaultTypeRecords.h"
#include "db/TextHelpers.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorin::analysis {

// The inputs of a run as the user typed and picked them: texts, read and checked by the run.
struct CycleAnalysisRequest {
    QString startDate = dateText(defaultStartDate()); // first day of the period, yyyy-MM-dd
    QString endDate;                                     // last day of the period, yyyy-MM-dd
    QString minFrequency = QString::fromLatin1(kDefaultMinFrequencyText);         // lowest fault frequency
    QString minInterval = QString::fromLatin1(kDefaultMinIntervalText);           // shortest counted gap, days
    QString maintenanceCycle = QString::fromLatin1(kDefaultMaintenanceCycleText); // planned cycle T, days
    QStringList equipmentNumbers; // the chosen equipment, in list order
    QStringList faultTypes;       // the chosen fault types, in list order
    // Every fault type offered in list order, chosen or not: progress follows the position in this
    // list. Empty: the chosen fault types are the list. A chosen entry missing from it is
    // analysed after the listed ones.
    QStringList faultTypeList;
    // The chosen order: the rows come back sorted by this key and direction.
    QString sortKey = QStringLiteral("序号");
    SortDirection sortDirection = SortDirection::Ascending;
    // How the records are read; the result is the same either way.
    db::FaultLogReading reading = db::FaultLogReading::Automatic;
};

struct CycleAnalysisCallbacks {
    // Whole percent of the fault type list done, 0..100; called after each list entry, at most
    // once per percent value. The window shows progressText(percent) and moves its bar.
    std::function<void(int percent)> progress;
    // Called after each produced result row (in production order), so that the window can
    // process pending events while the run goes on.
    std::function<void(const CycleResultRow &row)> rowProduced;
};

enum class CycleRunStatus {
    Completed, // rows hold the result (possibly none)
    Refused,   // an input check failed; message holds its text, nothing was read
    Failed,    // a statement failed; message holds "查询错误: …", rows are empty
};

struct CycleAnalysisResult {
    CycleRunStatus status = CycleRunStatus::Refused;
    QString message;
    AnalysisParameters parameters;   // as read from the request (complete once the checks passed)
    QList<CycleResultRow> rows;      // sorted by the request's key and direction
    bool completed() const { return status == CycleRunStatus::Completed; }
};

// The refusals, in the order the checks are made.
inline constexpr const char *kRefuseInvalidDate = "输入日期无效！请重新输入";
inline constexpr const char *kRefuseStartAfterEnd = "输入起始日期应小于终止日期！请重新输入";
inline constexpr const char *kRefuseNoEquipment = "未选择任何设备,请先选择设备";
inline constexpr const char *kRefuseNoFaultType = "未选择任何设备故障类型,请先选择故障类型";
inline constexpr const char *kRefuseMinFrequency = "最低故障频次应为大于或等于1的整数！请重新输入！";
inline constexpr const char *kRefuseMinInterval = "故障时间间隔应为大于或等于0的整数！请重新输入！";
inline constexpr const char *kRefuseMaintenanceCycle = "预防维修周期应为大于0的数！请重新输入！";

// Status panel texts: "数据处理中，请稍候...33%" while running, then the done text, then empty.
inline constexpr const char *kCycleDoneText = "数据处理完成！";

// Reads the request into parameters and checks it. Returns the refusal message of the first check
// that fails, or nothing when the run may go on.
std::optional<QString> checkCycleAnalysisRequest(const CycleAnalysisRequest &request, AnalysisParameters &parameters);

// The analysis: checks, then per selected fault type the records of the selected equipment in the
// period (a short list one statement per type, a long one in one ordered pass), one result row per
// fault type that yields one, numbered in fault type list order, then sorted. Runs on the calling thread.
CycleAnalysisResult RunCycleAnalysis(const CycleAnalysisRequest &request, const QSqlDatabase &database,
                                     const CycleAnalysisCallbacks &callbacks = {});

// The statement that reads one fault type's records of a period (bound: fault type, start, end),
// ordered by equipment, date and 序号: the record reader's. Exposed so that its query plan can be checked.
QString cycleRecordStatement();

// The fault type list a run walks: the offered list (the chosen types when none is given), then any
// chosen type it lacks.
QStringList analysedFaultTypeList(const CycleAnalysisRequest &request);

// The chosen entries of a fault type list, in its order, and where each stands in it.
struct ChosenFaultTypes {
    QStringList names;
    std::vector<qsizetype> listPositions;
    qsizetype listSize = 0;
};
ChosenFaultTypes chosenFaultTypes(const CycleAnalysisRequest &request);

// Progress and production order over the chosen entries, whatever order they are read in: the
// progress counts the list's entries as they are done (in list order when read in list order), and
// results are handed on in list order as soon as every entry before them is done.
class ChosenListProgress {
public:
    ChosenListProgress(const ChosenFaultTypes &chosen, db::FaultLogReading reading,
                       std::function<void(int percent)> report);
    // Entry `index` of the chosen list is done.
    void done(qsizetype index);
    // The list is read to its end.
    void finish();

private:
    const ChosenFaultTypes &m_chosen;
    bool m_listOrder;
    db::ListProgress m_progress;
    qsizetype m_nextListEntry = 0;
    qsizetype m_doneCount = 0;
};

} // namespace quorin::analysis
