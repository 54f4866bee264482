#include "reliability/ReliabilityRun.h"

#include "db/DataStore.h"
#include "db/FaultTypeRecords.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "reliability/EquipmentObservation.h"
#include "reliability/FitWorker.h"
#include "reliability/WorkRenewals.h"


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
    const analysis::ChosenFaultTypes chosen = analysis::chosenFaultTypes(request.cycle);
    const db::FaultLogReading reading =
        db::chosenReading(request.cycle.reading, db::engineOf(database), chosen.names.size(), chosen.listSize);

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

    // Read in one pass, the fault log's statement holds a server's connection until its end: the
    // renewals of every chosen type are read before it (work records are few beside the fault log).
    std::vector<std::vector<std::vector<QDate>>> renewalsAhead;
    if (reading == db::FaultLogReading::OnePass) {
        renewalsAhead.resize(size_t(chosen.names.size()));
        for (qsizetype i = 0; i < chosen.names.size(); ++i) {
            if (const std::optional<QString> failure = renewalReader.read(chosen.names[i], renewalsAhead[size_t(i)]))
                return fail(*failure);
        }
    }

    // Each entry's rows once it is read; rows are numbered and handed on in list order.
    std::vector<QList<ReliabilityRow>> rows(size_t(chosen.names.size()));
    std::vector<bool> read(size_t(chosen.names.size()), false);
    qsizetype nextToHandOn = 0;
    qint64 nextRowNumber = 1;
    analysis::ChosenListProgress progress(chosen, reading, callbacks.progress);
    std::vector<std::vector<QDate>> renewalsNow;
    std::vector<FaultTypeSample> samples;
    std::optional<QString> renewalFailure;
    FitWorker fits(result.settings);
    // Fitted types are handed on here, on the run's thread, numbered in list order.
    const auto handOn = [&](std::vector<FitWorker::Fitted> fitted) {
        for (FitWorker::Fitted &type : fitted) {
            rows[size_t(type.index)] = std::move(type.rows);
            read[size_t(type.index)] = true;
            for (; nextToHandOn < chosen.names.size() && read[size_t(nextToHandOn)]; ++nextToHandOn) {
                for (ReliabilityRow &row : rows[size_t(nextToHandOn)]) {
                    row.number = nextRowNumber++;
                    result.rows.append(std::move(row));
                    if (callbacks.rowProduced)
                        callbacks.rowProduced(result.rows.constLast());
                }
                rows[size_t(nextToHandOn)].clear();
            }
            progress.done(type.index);
        }
    };
    const auto take = [&](qsizetype index, const db::FaultTypeRecords &records) {
        if (renewalFailure)
            return;
        const QString &faultType = chosen.names[index];
        if (renewalsAhead.empty()) {
            if ((renewalFailure = renewalReader.read(faultType, renewalsNow)))
                return;
        }
        const std::vector<std::vector<QDate>> &renewals = renewalsAhead.empty() ? renewalsNow : renewalsAhead[size_t(index)];

        // Every equipment with a failure of the type takes part: the minimum frequency is the cycle
        // analysis's rule, and dropping machines with one failure and a long suspension biases lives short.
        samples.assign(size_t(groups), FaultTypeSample{});
        if (groups == 1) // a life per record at most, and a suspension per equipment and renewal
            samples.front().completeDays.reserve(records.records.size());
        for (size_t e = 0; e < records.perEquipment.size(); ++e) {
            const db::FaultTypeRecords::Run &run = records.perEquipment[e];
            const qsizetype group = request.byModel ? observation.modelGroup[e] : 0;
            // Within a model, every machine's first life runs from the start of its observation: a
            // machine that did not fail of the type shows how long the model lasts, and counting its
            // time without counting the time the others ran until their first failure would
            // lengthen the model's lives.
            const bool observedFromStart = request.byModel && group != observation.unfilledModel;
            if (run.count == 0 && !observedFromStart)
                continue;
            const db::FaultTypeRecord *first = records.records.data() + run.first;
            samples[size_t(group)].addRecords(first, first + run.count, parameters.minIntervalDays, parameters.endDate,
                                              renewals[e], observedFromStart ? observation.start[e] : QDate(),
                                              observation.start[e]);
        }
        FitWorker::Job job;
        job.index = index;
        for (qsizetype g = 0; g < groups; ++g) {
            FaultTypeSample &sample = samples[size_t(g)];
            if (sample.failures == 0)
                continue;
            ReliabilityRow row;
            row.faultType = faultType;
            if (request.byModel)
                row.model = observation.models.value(g, unfilledModelText());
            job.rows.emplace_back(std::move(row), std::move(sample));
        }
        fits.submit(std::move(job));
        handOn(fits.take(false));
    };
    const std::optional<QString> readFailure = reader.readEach(chosen.names, reading, take);
    handOn(fits.take(true));
    if (readFailure)
        return fail(*readFailure);
    if (renewalFailure)
        return fail(*renewalFailure);
    progress.finish();
    result.status = analysis::CycleRunStatus::Completed;
    return result;
}

} // namespace quorin::reliability
