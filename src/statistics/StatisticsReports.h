#pragma once

#include "db/RecordSet.h"
#include "reports/ReportLayout.h"
#include "statistics/StatisticsQueries.h"

namespace quorin::statistics {

// A statistics report ready for the preview or the PDF writer: its layout filled and its data.
struct StatisticsReport {
    reports::ReportLayout layout;
    db::RecordSet data;
};

// arp_故障频率 for the ranked table of a period query: the header names that query's period and
// shift and the count of types asked for; the footer its record count and totals.
StatisticsReport faultFrequencyReport(const PeriodFilter &period, const QString &rankedCountText,
                                      const PeriodTotals &totals, const db::RecordSet &ranking);

// arp_单机台排名 for an equipment ranking (every shift of its period): the footer carries the totals
// of the ranked table itself.
StatisticsReport equipmentRankingReport(const QDate &start, const QDate &end, const EquipmentRanking &ranking);

} // namespace quorin::statistics
