#pragma once

#include "reports/ReportLayout.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorin::reports {

inline const QString kFaultFrequencyReportName = QStringLiteral("arp_故障频率");
inline const QString kEquipmentRankingReportName = QStringLiteral("arp_单机台排名");
inline const QString kFaultCycleReportName = QStringLiteral("arp_故障周期");

// Section names the print actions look sections up by (letter case does not matter).
inline const QString kReportHeaderSection = QStringLiteral("Section4");
inline const QString kPageHeaderSection = QStringLiteral("Section2");
inline const QString kDetailSection = QStringLiteral("Section1");
inline const QString kPageFooterSection = QStringLiteral("Section3");
inline const QString kReportFooterSection = QStringLiteral("Section5");

// The three layouts as designed, not yet started: call initializeReport (or let the PDF writer and
// the preview do it) to refit the width of those that refit.
ReportLayout makeFaultFrequencyReport();   // arp_故障频率, fault-type ranking
ReportLayout makeEquipmentRankingReport(); // arp_单机台排名, equipment ranking
ReportLayout makeFaultCycleReport();       // arp_故障周期, cycle analysis result
// By layout name; an empty layout (no sections) for an unknown name.
ReportLayout makeReport(const QString &name);

// "start 至 end", dates in the ISO text form.
QString periodCaption(const QDate &start, const QDate &end);
// "班次：夜班"
QString shiftCaption(const QString &shift);

// The statistics reports' variable labels and bindings.
struct StatisticsReportInputs {
    QDate start;                 // the period of the data the report shows
    QDate end;
    QString rankedCountText;     // the box's text, unchanged ("20" → 统计前20位故障类型)
    qint64 recordCount = 0;      // records of the period query
    QString totalHours;          // first column of the totals, as text
    QString totalCount;          // second column of the totals, as text
    QString shift = QStringLiteral("所有"); // the shift of the data ("所有": every shift)
    qint64 rowCount = 0;         // the rows the report lists
    QString rowUnit;             // what a row is, with its measure word ("种故障类型", "台设备")
    bool rowsAreAll = true;      // every row of the period ("共"), or the first N of them ("列出")
};
// vardate, varws (where the layout has it), varbc (班次：…), vartotalcs; txt_lx / txt_sb, txt_shijian, txt_cishu bound to
// the data source's first three columns.
void fillStatisticsReport(ReportLayout &layout, const StatisticsReportInputs &inputs,
                          const QStringList &dataColumns);

// The cycle report's detail lines: each text box and the field it shows, by name. The rows given
// to the report carry fields of these names (letter case ignored), in any order.
struct DetailBinding {
    const char *textBox;
    const char *field;
};
inline constexpr DetailBinding kCycleDetailBindings[] = {
    {"txt_xh", "ID"},           {"txt_gzlx", "gzlx"},     {"txt_pjgzsj", "pjgzzq"},
    {"txt_pjtjsj", "pjtjsj"},   {"txt_mingzzq", "mingzzq"}, {"txt_maxgzzq", "maxgzzq"},
    {"txt_tjybsl", "tjybsl"},   {"txt_blgx", "lbgx"},     {"txt_sfsk", "sk"},
};
// The field that numbers the rows; the report holds it as a number.
inline constexpr const char *kCycleIdField = "ID";
// The fields of the bindings, in the order of the boxes.
QStringList cycleReportFields();

// varws from the three parameter boxes' texts as they stand, vardate, vartotalcs, and the detail
// bindings of arp_故障周期.
void fillCycleReport(ReportLayout &layout, const QString &minFrequencyText, const QString &minIntervalText,
                     const QString &maintenanceCycleText, const QDate &start, const QDate &end,
                     qint64 recordCount);

} // namespace quorin::reports
