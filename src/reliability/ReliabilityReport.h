#pragma once

#include "db/RecordSet.h"
#include "reliability/ReliabilityRun.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorin::reliability {

inline const QString kReliabilityReportName = QStringLiteral("arp_可靠性分析");

// The inputs the report names, as the boxes held them when the analysis ran.
struct ReliabilityReportInputs {
    QDate start;
    QDate end;
    QString minFrequencyText;
    QString minIntervalText;
    QString maintenanceCycleText;
    QString costRatioText;
};

ReliabilityReportInputs reportInputsOf(const ReliabilityRequest &request, const ReliabilityResult &result);

// The banded report: two lines per fault type (the grid's fifteen columns), the inputs in the
// header, and, when a row is given, its Weibull plot and reliability curve after the table.
struct ReliabilityPrintJob {
    bool hasData = false;
    QString message; // without data: the cycle report's "统计结果无输出，请重试！"
    reports::ReportLayout layout;
    db::RecordSet data;
};
ReliabilityPrintJob prepareReliabilityReport(const QList<ReliabilityRow> &rows, const ReliabilityReportInputs &inputs,
                                             const ReliabilityRow *plotted);

// The same as a PDF file. False with `error` when there is nothing to print or the file could not be written.
bool writeReliabilityReportPdf(const QList<ReliabilityRow> &rows, const ReliabilityReportInputs &inputs,
                               const ReliabilityRow *plotted, const QString &path, QString *error = nullptr,
                               const reports::PageGeometry &page = reports::defaultPrinterPageGeometry());

} // namespace quorin::reliability
