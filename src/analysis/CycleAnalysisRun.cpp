#include "analysis/CycleAnalysisRun.h"

#include "db/DataStore.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace quorin::analysis {

namespace {

// One statement for the whole run, bound once per fault type. It walks the covering index
// 故障登记表_故障名称_设备编号_日期 (故障名称, 设备编号, 日期, 序号, 故障时间) in its own order, so
// the rows need no sort and the table itself is never read. The index collates 设备编号 NOCASE,
// like the column: records whose numbers differ only in letter case come out as one equipment.
// The rows are read straight from SQLite (RawStatement): a million of them through the Qt
// driver cost more in copies than the database spends finding them.
constexpr auto kSelectCycleRecords = R"sql(
SELECT 设备编号, 日期, 故障时间
FROM 故障登记表
WHERE 故障名称 = ? AND 日期 BETWEEN ? AND ?
ORDER BY 设备编号, 日期, 序号)sql";

struct FetchedRecord {
    QString equipmentNo;
    QDate date;
    double hours;
};

// The fetched records of one equipment: a run of `records`.
struct EquipmentRecords {
    qsizetype first = 0;
    qsizetype count = 0;
};

// One fault type's records of the period, as runs of the chosen equipment.
struct FaultTypeRuns {
    std::vector<FetchedRecord> records;       // run after run, each in date order
    std::vector<EquipmentRecords> perEquipment; // by position in the equipment list; count 0: none
};

// Reads one fault type's records into per-equipment runs. The rows come grouped by equipment
// (NOCASE); those of equipment that is not chosen are skipped. The failure message when a
// statement failed or a stored date is not a date.
std::optional<QString> readFaultTypeRuns(db::RawStatement &query, const QString &faultType, const QString &start,
                                         const QString &end, const QHash<QString, qsizetype> &equipmentIndex,
                                         FaultTypeRuns &runs)
{
    runs.records.clear();
    std::fill(runs.perEquipment.begin(), runs.perEquipment.end(), EquipmentRecords{});
    query.reset();
    query.bind(1, faultType);
    query.bind(2, start);
    query.bind(3, end);
    QByteArray groupBytes; // the stored number of the run being read
    QString groupNumber;
    qsizetype groupIndex = -1;
    bool inGroup = false;
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            const QString message = query.errorMessage();
            query.reset();
            return message;
        }
        const QByteArrayView bytes = query.textBytes(0);
        if (!inGroup || !sameFoldedBytes(bytes, groupBytes)) {
            groupNumber = QString::fromUtf8(bytes.data(), bytes.size());
            const auto found = equipmentIndex.constFind(foldAsciiCase(groupNumber));
            groupIndex = found == equipmentIndex.cend() ? -1 : *found;
            if (groupIndex >= 0)
                runs.perEquipment[size_t(groupIndex)] = {qsizetype(runs.records.size()), 0};
            groupBytes = bytes.toByteArray();
            inGroup = true;
        }
        if (groupIndex < 0)
            continue;
        const QDate date = parseStoredDate(query.textBytes(1));
        if (!date.isValid()) { // not a date: only a file written by another tool
            query.reset();
            return db::queryErrorMessage(QStringLiteral("故障登记表中设备 %1 的记录日期无效").arg(groupNumber));
        }
        // Records of one run share the run's text instead of holding a copy each.
        runs.records.push_back({groupNumber, date, query.real(2)});
        ++runs.perEquipment[size_t(groupIndex)].count;
    }
    query.reset();
    return std::nullopt;
}

int percentAfter(qsizetype position, qsizetype listSize)
{
    // With one entry the one entry done is all of it.
    if (listSize <= 1)
        return 100;
    return int(qint64(position) * 100 / qint64(listSize - 1));
}

} // namespace

QString cycleRecordStatement()
{
    return QString::fromUtf8(kSelectCycleRecords);
}

std::optional<QString> checkCycleAnalysisRequest(const CycleAnalysisRequest &request, AnalysisParameters &parameters)
{
    parameters = {};
    parameters.startDate = parseDateText(request.startDate);
    parameters.endDate = parseDateText(request.endDate);
    parameters.minFrequency = boxWholeNumber(request.minFrequency);
    parameters.minIntervalDays = boxNumber(request.minInterval);
    parameters.maintenanceCycleDays = boxNumber(request.maintenanceCycle);
    parameters.equipmentNumbers = request.equipmentNumbers;
    parameters.faultTypes = request.faultTypes;

    const auto refuse = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // Date pickers always hold a date; only a caller passing text by hand can get here.
    if (!parameters.startDate.isValid() || !parameters.endDate.isValid())
        return refuse(kRefuseInvalidDate);
    if (parameters.startDate > parameters.endDate)
        return refuse(kRefuseStartAfterEnd);
    if (parameters.equipmentNumbers.isEmpty())
        return refuse(kRefuseNoEquipment);
    if (parameters.faultTypes.isEmpty())
        return refuse(kRefuseNoFaultType);
    // The box's number is checked, the rounded one is used: "0.4" passes and admits every
    // equipment with a record.
    if (boxNumber(request.minFrequency) <= 0)
        return refuse(kRefuseMinFrequency);
    if (parameters.minIntervalDays < 0)
        return refuse(kRefuseMinInterval);
    // T divides the mean cycle; 0 (also an empty box) would give no ratio at all.
    if (!(parameters.maintenanceCycleDays > 0))
        return refuse(kRefuseMaintenanceCycle);
    return std::nullopt;
}

CycleAnalysisResult RunCycleAnalysis(const CycleAnalysisRequest &request, const QSqlDatabase &database,
                                     const CycleAnalysisCallbacks &callbacks)
{
    CycleAnalysisResult result;
    AnalysisParameters &parameters = result.parameters;
    if (const std::optional<QString> refusal = checkCycleAnalysisRequest(request, parameters)) {
        result.status = CycleRunStatus::Refused;
        result.message = *refusal;
        return result;
    }
    const auto fail = [&result](const QString &message) {
        result.status = CycleRunStatus::Failed;
        result.message = message;
        result.rows.clear();
        return result;
    };

    if (!database.isValid() || !database.isOpen())
        return fail(db::unopenedDatabaseMessage(database));

    // The equipment in list order. Two entries naming one equipment (differing in letter case
    // only) would read the same records twice; the first one stands for both.
    QList<QString> equipment;
    QHash<QString, qsizetype> equipmentIndex; // folded number -> position in `equipment`
    for (const QString &number : parameters.equipmentNumbers) {
        const QString key = foldAsciiCase(number);
        if (equipmentIndex.contains(key))
            continue;
        equipmentIndex.insert(key, equipment.size());
        equipment << number;
    }

    // The fault type list that progress walks; the selected entries are analysed in its order.
    QStringList list = request.faultTypeList.isEmpty() ? parameters.faultTypes : request.faultTypeList;
    const QSet<QString> selected(parameters.faultTypes.cbegin(), parameters.faultTypes.cend());
    {
        const QSet<QString> listed(list.cbegin(), list.cend());
        for (const QString &faultType : parameters.faultTypes) {
            if (!listed.contains(faultType))
                list << faultType;
        }
    }

    db::RawStatement query(database, cycleRecordStatement());
    if (!query.ok())
        return fail(query.errorMessage());
    const QString start = dateText(parameters.startDate);
    const QString end = dateText(parameters.endDate);
    const qint64 minFrequency = std::max<qint64>(1, parameters.minFrequency);

    CycleWorkTable table;
    qint64 nextRowNumber = 1;
    FaultTypeRuns runs;
    runs.perEquipment.resize(size_t(equipment.size()));
    int lastPercent = -1;

    table.ResetCycleWorkTable();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &faultType = list[i];
        if (selected.contains(faultType)) {
            if (const std::optional<QString> failure =
                    readFaultTypeRuns(query, faultType, start, end, equipmentIndex, runs))
                return fail(*failure);

            // Equipment in list order; an equipment below the minimum frequency takes no part.
            for (const EquipmentRecords &run : runs.perEquipment) {
                if (run.count == 0 || run.count < minFrequency)
                    continue;
                for (qsizetype r = run.first; r < run.first + run.count; ++r) {
                    const FetchedRecord &record = runs.records[size_t(r)];
                    table.AppendCycleRecord(faultType, record.equipmentNo, record.date, record.hours,
                                            parameters.minIntervalDays);
                }
            }
            if (table.rowCount() >= 2) {
                if (std::optional<CycleResultRow> row =
                        table.BuildCycleResultRow(faultType, parameters.maintenanceCycleDays, nextRowNumber)) {
                    ++nextRowNumber;
                    result.rows.append(*row);
                    if (callbacks.rowProduced)
                        callbacks.rowProduced(*row);
                }
            }
            table.ResetCycleWorkTable();
        }
        const int percent = percentAfter(i, list.size());
        if (percent != lastPercent) {
            lastPercent = percent;
            if (callbacks.progress)
                callbacks.progress(percent);
        }
    }

    SortResultTable(result.rows, request.sortKey, request.sortDirection);
    result.status = CycleRunStatus::Completed;
    return result;
}

} // namespace quorin::analysis
