/*
 * Builds the two printable statistics reports. Each pairs a layout from reports with the ranked
 * table it prints, gathers the period, shift and totals into StatisticsReportInputs, and lets
 * fillStatisticsReport write them into the layout with the table's column names.
 */
#include "statistics/StatisticsReports.h"

#include "reports/ReportLayouts.h"

namespace quorin::statistics {

StatisticsReport faultFrequencyReport(const PeriodFilter &period, const QString &rankedCountText,
                                      const PeriodTotals &totals, const db::RecordSet &ranking)
{
    StatisticsReport report{reports::makeFaultFrequencyReport(), ranking};
    reports::StatisticsReportInputs inputs;
    inputs.start = period.start;
    inputs.end = period.end;
    inputs.rankedCountText = rankedCountText;
    inputs.recordCount = totals.records;
    inputs.totalHours = totals.hours;
    inputs.totalCount = totals.count;
    inputs.shift = period.shift;
    inputs.rowCount = ranking.recordCount();
    inputs.rowUnit = QStringLiteral("种故障类型");
    // The ranking holds only the first N fault types and those tied with the N-th, not every type
    // of the period.
    inputs.rowsAreAll = false;
    reports::fillStatisticsReport(report.layout, inputs, ranking.columnNames());
    return report;
}

StatisticsReport equipmentRankingReport(const QDate &start, const QDate &end, const EquipmentRanking &ranking)
{
    StatisticsReport report{reports::makeEquipmentRankingReport(), ranking.byCount};
    reports::StatisticsReportInputs inputs;
    inputs.start = start;
    inputs.end = end;
    inputs.recordCount = ranking.records;
    inputs.totalHours = ranking.hours;
    inputs.totalCount = ranking.count;
    // The equipment ranking is grouped over every shift, so the report names all shifts whatever
    // the first tab's shift box shows.
    inputs.shift = QString::fromUtf8(kAllShifts);
    inputs.rowCount = ranking.byCount.recordCount();
    inputs.rowUnit = QStringLiteral("台设备");
    reports::fillStatisticsReport(report.layout, inputs, ranking.byCount.columnNames());
    return report;
}

} // namespace quorin::statistics
