#pragma once

#include "db/RecordSet.h"
#include "inspection/DueComputation.h"
#include "inspection/DueParameters.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

#include <QList>
#include <QString>

namespace quorin::inspection {

inline const QString kInspectionReportName = QStringLiteral("arp_点检项目");
inline const QString kInspectionReportTitle = QStringLiteral("点检项目报表");
inline const QString kNothingDueMessage = QStringLiteral("没有需要点检的项目");

// The printed inspection list, ready for the preview or the PDF writer.
struct InspectionReport {
    reports::ReportLayout layout;
    db::RecordSet data;
};

// The sheet an inspector carries: title, the date and the horizon, one group per location and
// equipment (the route: location, then number and name), per inspection the fault type, the figures behind it, the inspect-by date and
// status, an empty box to tick and room to sign; the page footer counts the items and reads
// "%p / %P 页". Rows are grouped by location, then equipment, by inspect-by date within a machine.
InspectionReport makeInspectionReport(const QList<DueRow> &rows, const DueParameters &parameters);

// The layout alone (A4 portrait, fitted to the page width when started).
reports::ReportLayout makeInspectionLayout();

// The report as a PDF file. False with `error` (kNothingDueMessage when there is no row).
bool writeInspectionReportPdf(const QList<DueRow> &rows, const DueParameters &parameters, const QString &path,
                              QString *error = nullptr,
                              const reports::PageGeometry &page = reports::defaultPrinterPageGeometry());

} // namespace quorin::inspection
