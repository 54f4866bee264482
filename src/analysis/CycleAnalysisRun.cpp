#include "analysis/CycleAnalysisRun.h"

#include "db/DataStore.h"
#include "db/FaultTypeRecords.h"
#include "db/SqlExecutor.h"

#include <QSet>

#include <algorithm>

namespace quorin::analysis {

QString cycleRecordStatement()
{
    return db::FaultTypeRecordReader::statement();
}

QStringList analysedFaultTypeList(const CycleAnalysisRequest &request)
{
    QStringList list = request.faultTypeList.isEmpty() ? request.faultTypes : request.faultTypeList;
    const QSet<QString> listed(list.cbegin(), list.cend());
    for (const QString &faultType : request.faultTypes) {
        if (!listed.contains(faultType))
            list << faultType;
    }
    return list;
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

    // Two entries naming one equipment (differing in letter case only) would read the same records
    // twice; the first one stands for both.
    const db::EquipmentChoice equipment(parameters.equipmentNumbers);
    // The fault type list that progress walks; the selected entries are analysed in its order.
    const QStringList list = analysedFaultTypeList(request);
    const QSet<QString> selected(parameters.faultTypes.cbegin(), parameters.faultTypes.cend());

    db::FaultTypeRecordReader reader(database, parameters.startDate, parameters.endDate, equipment);
    if (const std::optional<QString> failure = reader.failure())
        return fail(*failure);
    const qint64 minFrequency = std::max<qint64>(1, parameters.minFrequency);

    CycleWorkTable table;
    qint64 nextRowNumber = 1;
    db::FaultTypeRecords records;
    db::ListProgress progress(list.size(), callbacks.progress);

    table.ResetCycleWorkTable();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &faultType = list[i];
        if (selected.contains(faultType)) {
            if (const std::optional<QString> failure = reader.read(faultType, records))
                return fail(*failure);

            // Equipment in list order; an equipment below the minimum frequency takes no part.
            for (const db::FaultTypeRecords::Run &run : records.perEquipment) {
                if (run.count == 0 || run.count < minFrequency)
                    continue;
                for (qsizetype r = run.first; r < run.first + run.count; ++r) {
                    const db::FaultTypeRecord &record = records.records[size_t(r)];
                    table.AppendCycleRecord(faultType, run.equipmentNo, record.date, record.hours,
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
        progress.entryDone(i);
    }

    SortResultTable(result.rows, request.sortKey, request.sortDirection);
    result.status = CycleRunStatus::Completed;
    return result;
}

} // namespace quorin::analysis
