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

ChosenFaultTypes chosenFaultTypes(const CycleAnalysisRequest &request)
{
    ChosenFaultTypes chosen;
    const QStringList list = analysedFaultTypeList(request);
    const QSet<QString> selected(request.faultTypes.cbegin(), request.faultTypes.cend());
    chosen.listSize = list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (selected.contains(list[i])) {
            chosen.names << list[i];
            chosen.listPositions.push_back(i);
        }
    }
    return chosen;
}

ChosenListProgress::ChosenListProgress(const ChosenFaultTypes &chosen, db::FaultLogReading reading,
                                       std::function<void(int percent)> report)
    : m_chosen(chosen),
      m_listOrder(reading != db::FaultLogReading::OnePass),
      m_progress(m_listOrder ? chosen.listSize : qsizetype(chosen.names.size()), std::move(report))
{
}

void ChosenListProgress::done(qsizetype index)
{
    if (!m_listOrder) {
        m_progress.entryDone(m_doneCount++);
        return;
    }
    // The unchosen entries before it are done too.
    for (const qsizetype end = m_chosen.listPositions[size_t(index)]; m_nextListEntry <= end; ++m_nextListEntry)
        m_progress.entryDone(m_nextListEntry);
}

void ChosenListProgress::finish()
{
    if (!m_listOrder)
        return;
    for (; m_nextListEntry < m_chosen.listSize; ++m_nextListEntry)
        m_progress.entryDone(m_nextListEntry);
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
    // The selected entries of the fault type list that progress walks, analysed in its order.
    const ChosenFaultTypes chosen = chosenFaultTypes(request);
    const db::FaultLogReading reading = db::chosenReading(request.reading, db::engineOf(database), chosen.names.size(), chosen.listSize);

    db::FaultTypeRecordReader reader(database, parameters.startDate, parameters.endDate, equipment);
    if (const std::optional<QString> failure = reader.failure())
        return fail(*failure);
    const qint64 minFrequency = std::max<qint64>(1, parameters.minFrequency);
    const double minInterval = parameters.minIntervalDays;
    const double cycle = parameters.maintenanceCycleDays;

    // Each entry's row (or none) once it is read; rows are numbered and handed on in list order.
    std::vector<std::optional<CycleResultRow>> rows(size_t(chosen.names.size()));
    std::vector<bool> read(size_t(chosen.names.size()), false);
    qsizetype nextToHandOn = 0;
    qint64 nextRowNumber = 1;
    ChosenListProgress progress(chosen, reading, callbacks.progress);
    const auto take = [&](qsizetype index, const db::FaultTypeRecords &records) {
        // The records as one table: equipment in list order, each in date order; an equipment below the
        // minimum frequency takes no part. A record ends a counted cycle when the one before it is of the
        // same equipment and at least the minimum interval earlier (the work table's rule).
        CycleSums sums;
        qint64 tableRows = 0;
        for (const db::FaultTypeRecords::Run &run : records.perEquipment) {
            if (run.count == 0 || run.count < minFrequency)
                continue;
            const db::FaultTypeRecord *first = records.records.data() + run.first;
            if (tableRows == 0)
                sums.addFirstHours(first->hours);
            for (qsizetype r = 1; r < run.count; ++r) {
                const qint64 gap = first[r - 1].date.daysTo(first[r].date);
                if (double(gap) >= minInterval)
                    sums.addCycle(gap, first[r].hours);
            }
            tableRows += run.count;
        }
        if (tableRows >= 2)
            rows[size_t(index)] = sums.resultRow(chosen.names[index], cycle, 0);
        read[size_t(index)] = true;
        for (; nextToHandOn < chosen.names.size() && read[size_t(nextToHandOn)]; ++nextToHandOn) {
            std::optional<CycleResultRow> &row = rows[size_t(nextToHandOn)];
            if (!row)
                continue;
            row->ID = formatWholeNumber(nextRowNumber++);
            result.rows.append(*row);
            row.reset();
            if (callbacks.rowProduced)
                callbacks.rowProduced(result.rows.constLast());
        }
        progress.done(index);
    };
    if (const std::optional<QString> failure = reader.readEach(chosen.names, reading, take))
        return fail(*failure);
    progress.finish();

    SortResultTable(result.rows, request.sortKey, request.sortDirection);
    result.status = CycleRunStatus::Completed;
    return result;
}

} // namespace quorin::analysis
