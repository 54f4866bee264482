#include "reports/CycleReport.h"

#include "db/TextHelpers.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

namespace quorin::reports {

namespace {

// ID is a number field; a cell that is not a whole number keeps its text rather than print as 0.
QVariant idValue(const QString &cell)
{
    bool ok = false;
    const qlonglong number = cell.trimmed().toLongLong(&ok);
    if (ok)
        return number;
    return cell;
}

} // namespace

CyclePrintJob prepareCycleReport(const QList<QStringList> &dataRows, const QString &minFrequencyText,
                                 const QString &minIntervalText, const QString &maintenanceCycleText,
                                 const QDate &start, const QDate &end)
{
    CyclePrintJob job;
    if (dataRows.isEmpty()) {
        job.outcome = CyclePrintOutcome::NoData;
        job.message = kNoCycleResultMessage;
        return job;
    }
    if (!(leadingNumber(dataRows.first().value(0)) > 0)) {
        job.outcome = CyclePrintOutcome::Nothing;
        return job;
    }

    const QStringList fields = cycleReportFields();
    QList<QVariantList> records;
    records.reserve(dataRows.size());
    for (const QStringList &row : dataRows) {
        QVariantList record;
        record.reserve(fields.size());
        record.append(idValue(row.value(0)));
        for (int i = 1; i < fields.size(); ++i)
            record.append(row.value(i));
        records.append(record);
    }
    job.data = db::RecordSet(fields, records);
    job.layout = makeFaultCycleReport();
    fillCycleReport(job.layout, minFrequencyText, minIntervalText, maintenanceCycleText, start, end,
                    job.data.recordCount());
    job.outcome = CyclePrintOutcome::Report;
    return job;
}

bool writeCycleReportPdf(const QList<QStringList> &dataRows, const QString &minFrequencyText,
                         const QString &minIntervalText, const QString &maintenanceCycleText, const QDate &start,
                         const QDate &end, const QString &path, QString *error, const PageGeometry &page)
{
    const CyclePrintJob job =
        prepareCycleReport(dataRows, minFrequencyText, minIntervalText, maintenanceCycleText, start, end);
    if (job.outcome != CyclePrintOutcome::Report) {
        if (error)
            *error = kNoCycleResultMessage;
        return false;
    }
    return writeReportPdf(job.layout, job.data, path, error, page);
}

} // namespace quorin::reports
