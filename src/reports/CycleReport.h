#pragma once

#include "db/RecordSet.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorin::reports {

inline const QString kNoCycleResultMessage = QStringLiteral("统计结果无输出，请重试！");

// What the analysis window's "打印" leads to.
enum class CyclePrintOutcome {
    NoData,  // no data row: show `message` (OK button, application title)
    Nothing, // the first data row's ID does not read as a positive number: do nothing
    Report,  // show `layout` with `data` in the preview
};

struct CyclePrintJob {
    CyclePrintOutcome outcome = CyclePrintOutcome::Nothing;
    QString message;      // NoData only
    ReportLayout layout;  // Report only: arp_故障周期 with its labels filled and detail bound
    db::RecordSet data;   // Report only: the nine fields, one record per data row in table order
};

// The cycle print action without its window. `results` are the result rows in the order the table
// shows them, with fields named as the report's (cycleReportFields(); letter case ignored, any
// order, a missing field prints empty). The three texts are the parameter boxes' texts as they
// stand.
CyclePrintJob prepareCycleReport(const db::RecordSet &results, const QString &minFrequencyText,
                                 const QString &minIntervalText, const QString &maintenanceCycleText,
                                 const QDate &start, const QDate &end);

// The same report as a PDF file (A4 unless a default printer says otherwise). False with `error`
// when there is nothing to print (the no-data message) or the file could not be written.
bool writeCycleReportPdf(const db::RecordSet &results, const QString &minFrequencyText,
                         const QString &minIntervalText, const QString &maintenanceCycleText, const QDate &start,
                         const QDate &end, const QString &path, QString *error = nullptr,
                         const PageGeometry &page = defaultPrinterPageGeometry());

} // namespace quorin::reports
