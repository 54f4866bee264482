#include "reliability/ReliabilityRun.h"

#include "db/DataStore.h"
#include "db/FaultTypeRecords.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "reliability/EquipmentObservation.h"
#include "reliability/WorkRenewals.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace quorin::reliability {


QString ReliabilityRow::label() const
{
    return model ? QStringLiteral("%1（%2）").arg(faultType, *model) : faultType;
}

std::optional<QString> checkReliabilityRequest(const ReliabilityRequest &request,
                                               analysis::AnalysisParameters &parameters,
                                               ReliabilitySettings &settings)
{
    if (std::optional<QString> refusal = analysis::checkCycleAnalysisRequest(request.cycle, parameters))
        return refusal;
    settings.maintenanceCycleDays = parameters.maintenanceCycleDays;
    settings.minimumIntervalDays = parameters.minIntervalDays;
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

    WorkRenewalReader renewalReader(database, parameters.startDate, parameters.endDate, equipment);
    if (const std::optional<QString> failure = renewalReader.failure())
        return fail(*failure);
    EquipmentObservation observation;
    if (const std::optional<QString> failure =
            readEquipmentObservation(database, equipment, parameters.startDate, observation))
        return fail(*failure);
    const qsizetype groups = request.byModel ? std::max<qsizetype>(1, observation.models.size()) : 1;

    db::FaultTypeRecords records;
    std::vector<std::vector<QDate>> renewals;
    std::vector<FaultRecord> equipmentRecords;
    std::vector<FaultTypeSample> samples;
    qint64 nextRowNumber = 1;
    db::ListProgress progress(list.size(), callbacks.progress);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &faultType = list[i];
        if (selected.contains(faultType)) {
            if (const std::optional<QString> failure = reader.read(faultType, records))
                return fail(*failure);
            if (const std::optional<QString> failure = renewalReader.read(faultType, renewals))
                return fail(*failure);

            // Every equipment with a failure of the type takes part: the minimum frequency is the cycle
            // analysis's rule, and dropping machines with one failure and a long suspension biases lives short.
            samples.assign(size_t(groups), FaultTypeSample{});
            for (size_t e = 0; e < records.perEquipment.size(); ++e) {
                const db::FaultTypeRecords::Run &run = records.perEquipment[e];
                const qsizetype group = request.byModel ? observation.modelGroup[e] : 0;
                // Within a model, every machine's first life runs from the start of its observation: a
                // machine that did not fail of the type shows how long the model lasts, and counting its
                // time without counting the time the others ran until their first failure would
                // lengthen the model's lives.
                const bool observedFromStart = request.byModel && group != observation.unfilledModel;
                if (run.count == 0) {
                    if (observedFromStart)
                        samples[size_t(group)].add(buildFailureSeries(std::vector<QDate>{}, parameters.minIntervalDays,
                                                                      parameters.endDate, renewals[e],
                                                                      observation.start[e]),
                                                   observation.start[e], parameters.endDate);
                    continue;
                }
                equipmentRecords.clear();
                for (qsizetype r = run.first; r < run.first + run.count; ++r)
                    equipmentRecords.push_back({records.records[size_t(r)].date, records.records[size_t(r)].hours});
                samples[size_t(group)].add(
                    buildFailureSeries(equipmentRecords, parameters.minIntervalDays, parameters.endDate, renewals[e],
                                       observedFromStart ? observation.start[e] : QDate()),
                    observation.start[e], parameters.endDate);
            }
            for (qsizetype g = 0; g < groups; ++g) {
                FaultTypeSample &sample = samples[size_t(g)];
                if (sample.failures == 0)
                    continue;
                // Sorted once here rather than in each fit.
                std::sort(sample.completeDays.begin(), sample.completeDays.end());
                std::sort(sample.suspensionDays.begin(), sample.suspensionDays.end());
                ReliabilityRow row;
                row.number = nextRowNumber++;
                row.faultType = faultType;
                if (request.byModel)
                    row.model = observation.models.value(g, unfilledModelText());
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
