#include "reliability/ReliabilityRun.h"

#include "db/DataStore.h"
#include "db/FaultTypeRecords.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace quorin::reliability {

std::optional<QString> checkReliabilityRequest(const ReliabilityRequest &request,
                                               analysis::AnalysisParameters &parameters,
                                               ReliabilitySettings &settings)
{
    if (std::optional<QString> refusal = analysis::checkCycleAnalysisRequest(request.cycle, parameters))
        return refusal;
    settings.maintenanceCycleDays = parameters.maintenanceCycleDays;
    settings.costRatio = leadingNumber(request.costRatio);
    if (!(settings.costRatio > 0))
        return QString::fromUtf8(kRefuseCostRatio);
    return std::nullopt;
}

ReliabilityResult runReliabilityAnalysis(const ReliabilityRequest &request, const QSqlDatabase &database,
                                         const ReliabilityCallbacks &callbacks)
{
    ReliabilityResult result;
    analysis::AnalysisParameters &parameters = result.parameters;
    if (const std::optional<QString> refusal = checkReliabilityRequest(request, parameters, result.settings)) {
        result.status = analysis::CycleRunStatus::Refused;
        result.message = *refusal;
        return result;
    }
    const auto fail = [&result](const QString &message) {
        result.status = analysis::CycleRunStatus::Failed;
        result.message = message;
        result.rows.clear();
        return result;
    };
    if (!database.isValid() || !database.isOpen())
        return fail(db::unopenedDatabaseMessage(database));

    // One equipment typed in two letter cases is one machine, as in the cycle analysis.
    const db::EquipmentChoice equipment(parameters.equipmentNumbers);
    const QStringList list = analysis::analysedFaultTypeList(request.cycle);
    const QSet<QString> selected(parameters.faultTypes.cbegin(), parameters.faultTypes.cend());

    db::FaultTypeRecordReader reader(database, parameters.startDate, parameters.endDate, equipment);
    if (const std::optional<QString> failure = reader.failure())
        return fail(*failure);
    const qint64 minFrequency = std::max<qint64>(1, parameters.minFrequency);

    db::FaultTypeRecords records;
    std::vector<FaultRecord> equipmentRecords;
    qint64 nextRowNumber = 1;
    db::ListProgress progress(list.size(), callbacks.progress);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &faultType = list[i];
        if (selected.contains(faultType)) {
            if (const std::optional<QString> failure = reader.read(faultType, records))
                return fail(*failure);

            FaultTypeSample sample;
            // Equipment in list order; one with fewer records than the minimum frequency takes no part.
            for (const db::FaultTypeRecords::Run &run : records.perEquipment) {
                if (run.count == 0 || run.count < minFrequency)
                    continue;
                equipmentRecords.clear();
                for (qsizetype r = run.first; r < run.first + run.count; ++r)
                    equipmentRecords.push_back({records.records[size_t(r)].date, records.records[size_t(r)].hours});
                sample.add(buildFailureSeries(equipmentRecords, parameters.minIntervalDays, parameters.endDate),
                           parameters.startDate, parameters.endDate);
            }
            if (sample.failures > 0) {
                // Sorted once here rather than in each fit.
                std::sort(sample.completeDays.begin(), sample.completeDays.end());
                std::sort(sample.suspensionDays.begin(), sample.suspensionDays.end());
                ReliabilityRow row;
                row.number = nextRowNumber++;
                row.faultType = faultType;
                row.figures = computeReliabilityFigures(sample, result.settings);
                row.completeDays = std::move(sample.completeDays);
                row.suspensionDays = std::move(sample.suspensionDays);
                result.rows.append(std::move(row));
                if (callbacks.rowProduced)
                    callbacks.rowProduced(result.rows.constLast());
            }
        }
        progress.entryDone(i);
    }
    result.status = analysis::CycleRunStatus::Completed;
    return result;
}

} // namespace quorin::reliability
