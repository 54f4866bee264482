#include "reliability/ReliabilityRun.h"

#include "db/DataStore.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace quorin::reliability {

namespace {

int percentAfter(qsizetype position, qsizetype listSize)
{
    if (listSize <= 1)
        return 100;
    return int(qint64(position) * 100 / qint64(listSize - 1));
}

} // namespace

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
    QHash<QString, qsizetype> equipmentIndex;
    qsizetype equipmentCount = 0;
    for (const QString &number : parameters.equipmentNumbers) {
        const QString key = foldAsciiCase(number);
        if (!equipmentIndex.contains(key))
            equipmentIndex.insert(key, equipmentCount++);
    }

    QStringList list = request.cycle.faultTypeList.isEmpty() ? parameters.faultTypes : request.cycle.faultTypeList;
    const QSet<QString> selected(parameters.faultTypes.cbegin(), parameters.faultTypes.cend());
    {
        const QSet<QString> listed(list.cbegin(), list.cend());
        for (const QString &faultType : parameters.faultTypes) {
            if (!listed.contains(faultType))
                list << faultType;
        }
    }

    db::RawStatement query(database, analysis::cycleRecordStatement());
    if (!query.ok())
        return fail(query.errorMessage());
    const QString start = dateText(parameters.startDate);
    const QString end = dateText(parameters.endDate);
    const qint64 minFrequency = std::max<qint64>(1, parameters.minFrequency);

    // Records of one fault type, grouped per equipment in list order.
    std::vector<std::vector<FaultRecord>> perEquipment(static_cast<size_t>(equipmentCount));
    qint64 nextRowNumber = 1;
    int lastPercent = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &faultType = list[i];
        if (selected.contains(faultType)) {
            for (std::vector<FaultRecord> &records : perEquipment)
                records.clear();
            query.reset();
            query.bind(1, faultType);
            query.bind(2, start);
            query.bind(3, end);
            QByteArray groupBytes;
            QString groupNumber;
            std::vector<FaultRecord> *group = nullptr;
            bool inGroup = false;
            for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
                if (step == db::RawStatement::Step::Error)
                    return fail(query.errorMessage());
                const QByteArrayView bytes = query.textBytes(0);
                if (!inGroup || bytes != groupBytes) {
                    const QString number = QString::fromUtf8(bytes.data(), bytes.size());
                    if (!inGroup || !sameFoldedText(number, groupNumber)) {
                        const auto found = equipmentIndex.constFind(foldAsciiCase(number));
                        group = found == equipmentIndex.cend() ? nullptr : &perEquipment[size_t(*found)];
                        groupNumber = number;
                    }
                    groupBytes = bytes.toByteArray();
                    inGroup = true;
                }
                if (!group)
                    continue;
                const QDate date = parseStoredDate(query.textBytes(1));
                if (!date.isValid()) {
                    query.reset();
                    return fail(db::queryErrorMessage(QStringLiteral("故障登记表中设备 %1 的记录日期无效").arg(groupNumber)));
                }
                group->push_back({date, query.real(2)});
            }
            query.reset();

            FaultTypeSample sample;
            for (const std::vector<FaultRecord> &records : perEquipment) {
                if (records.empty() || qint64(records.size()) < minFrequency)
                    continue;
                sample.add(buildFailureSeries(records, parameters.minIntervalDays, parameters.endDate),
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
        const int percent = percentAfter(i, list.size());
        if (percent != lastPercent) {
            lastPercent = percent;
            if (callbacks.progress)
                callbacks.progress(percent);
        }
    }
    result.status = analysis::CycleRunStatus::Completed;
    return result;
}

} // namespace quorin::reliability
