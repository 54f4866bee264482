#include "reliability/ReliabilityRun.h"

#include "db/DataStore.h"
#include "db/FaultTypeRecords.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace quorin::reliability {

namespace {

// Each equipment's first record of any fault type in the whole log: where its observation for the
// trend can start at the earliest (empty years before a machine was first logged are no failure-free time).
constexpr auto kSelectFirstRecords = R"sql(
SELECT 设备编号, MIN(日期) FROM 故障登记表 GROUP BY 设备编号)sql";

} // namespace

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

    // The observation of each equipment starts at the later of the period start and its first record.
    std::vector<QDate> observationStart(size_t(equipment.size()), parameters.startDate);
    {
        db::RawStatement first(database, QString::fromUtf8(kSelectFirstRecords));
        if (!first.ok())
            return fail(first.errorMessage());
        for (db::RawStatement::Step step; (step = first.step()) != db::RawStatement::Step::Done;) {
            if (step == db::RawStatement::Step::Error)
                return fail(first.errorMessage());
            const QByteArrayView bytes = first.textBytes(0);
            const qsizetype position = equipment.positionOf(QString::fromUtf8(bytes.data(), bytes.size()));
            if (position < 0)
                continue;
            const QDate date = parseStoredDate(first.textBytes(1));
            QDate &start = observationStart[size_t(position)];
            if (date.isValid() && date > start)
                start = date;
        }
    }

    db::FaultTypeRecords records;
    std::vector<FaultRecord> equipmentRecords;
    qint64 nextRowNumber = 1;
    db::ListProgress progress(list.size(), callbacks.progress);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &faultType = list[i];
        if (selected.contains(faultType)) {
            if (const std::optional<QString> failure = reader.read(faultType, records))
                return fail(*failure);

            // Every equipment with a failure of the type takes part: the minimum frequency is the cycle
            // analysis's rule, and dropping machines with one failure and a long suspension biases lives short.
            FaultTypeSample sample;
            for (size_t e = 0; e < records.perEquipment.size(); ++e) {
                const db::FaultTypeRecords::Run &run = records.perEquipment[e];
                if (run.count == 0)
                    continue;
                equipmentRecords.clear();
                for (qsizetype r = run.first; r < run.first + run.count; ++r)
                    equipmentRecords.push_back({records.records[size_t(r)].date, records.records[size_t(r)].hours});
                sample.add(buildFailureSeries(equipmentRecords, parameters.minIntervalDays, parameters.endDate),
                           observationStart[e], parameters.endDate);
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
