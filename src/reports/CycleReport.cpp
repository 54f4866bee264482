/*
 * Turns the analysis result rows into a print job for the fault-cycle report. Empty results give a
 * NoData job with its message, and a first row whose ID does not read as positive gives Nothing.
 * Otherwise the rows are copied, in table order, into a new record set whose columns follow the
 * report's fields, and the fault-cycle layout gets its labels filled. writeCycleReportPdf runs the
 * same preparation and hands only a Report job on to the PDF writer.
 */
#include "reports/CycleReport.h"

#include "db/TextHelpers.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

namespace quorin::reports {

namespace {

// ID is a number field; a cell that is not a whole number keeps its text rather than print as 0.
QVariant idValue(const QString &cell)
{
    // A cell such as "12" becomes the number 12, while "12a" is kept as the text "12a".
    if (const std::optional<qint64> number = parseWholeNumber(cell))
        return qlonglong(*number);
    return cell;
}

} // namespace

CyclePrintJob prepareCycleReport(const db::RecordSet &results, const QString &minFrequencyText,
                                 const QString &minIntervalText, const QString &maintenanceCycleText,
                                 const QDate &start, const QDate &end)
{
    CyclePrintJob job;
    if (results.isEmpty()) {
        job.outcome = CyclePrintOutcome::NoData;
        job.message = kNoCycleResultMessage;
        return job;
    }
    const QString idField = QString::fromLatin1(kCycleIdField);
    // Only the first row's ID is checked, so later rows with a non-positive ID still print; an ID
    // of "0" in the first row gives Nothing, which carries no message.
    if (!(leadingNumber(results.text(0, results.columnIndex(idField))) > 0)) {
        job.outcome = CyclePrintOutcome::Nothing;
        return job;
    }

    // Each report field is taken from the result field of its name; a missing one prints empty.
    const QStringList fields = cycleReportFields();
    // Each field's source column is found once here rather than once per row.
    QList<int> sourceColumns;
    for (const QString &field : fields)
        sourceColumns << results.columnIndex(field);
    QList<QVariantList> records;
    records.reserve(results.recordCount());
    for (qint64 row = 0; row < results.recordCount(); ++row) {
        QVariantList record;
        record.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const QString cell = results.text(row, sourceColumns[i]);
            // Only the ID field goes through idValue; every other cell is copied as text.
            record.append(fields[i] == idField ? idValue(cell) : QVariant(cell));
        }
        records.append(record);
    }
    job.data = db::RecordSet(fields, records);
    job.layout = makeFaultCycleReport();
    // The record count passed is that of the copied data, one per result row.
    fillCycleReport(job.layout, minFrequencyText, minIntervalText, maintenanceCycleText, start, end,
                    job.data.recordCount());
    job.outcome = CyclePrintOutcome::Report;
    return job;
}

bool writeCycleReportPdf(const db::RecordSet &results, const QString &minFrequencyText,
                         const QString &minIntervalText, const QString &maintenanceCycleText, const QDate &start,
                         const QDate &end, const QString &path, QString *error, const PageGeometry &page)
{
    const CyclePrintJob job =
        prepareCycleReport(results, minFrequencyText, minIntervalText, maintenanceCycleText, start, end);
    // Both NoData and Nothing give the no-data message here, even though Nothing carries no
    // message of its own.
    if (job.outcome != CyclePrintOutcome::Report) {
        if (error)
            *error = kNoCycleResultMessage;
        return false;
    }
    return writeReportPdf(job.layout, job.data, path, error, page);
}

} // namespace quorin::reports
