/*
 * Builds the three report layouts as fixed data and fills in their run-time captions and detail
 * bindings. Each make function returns a ReportLayout whose sections hold labels, text boxes and
 * rules at fixed positions and sizes, in the same units as reportWidth. makeReport picks one of
 * them by name. A caller then passes the layout to fillStatisticsReport or fillCycleReport, which
 * find controls by section and control name to set captions and bind text boxes to data fields, so
 * those names must match the ones given here.
 */
#include "reports/ReportLayouts.h"

#include "db/TextHelpers.h"

namespace quorin::reports {

namespace {

// Single-letter aliases keep each control's argument list short; L, C and R are passed as the
// alignment argument of label and textBox.
constexpr Alignment L = Alignment::Left;
constexpr Alignment C = Alignment::Center;
constexpr Alignment R = Alignment::Right;

// Wraps the Section aggregate and moves the control list in. The controls default to none, which
// is how the report footers are built.
Section section(SectionKind kind, const QString &name, int height, QList<Control> controls = {})
{
    return Section{kind, name, height, std::move(controls)};
}

// Turns a UTF-8 literal into a QString; every layout string, the Chinese titles and headings
// included, goes through it so the source bytes are read as UTF-8.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What the page counts on one line, the page number under it at the right.
QList<Control> statisticsFooter()
{
    // Shared by the frequency and ranking layouts, so both put the count label across most of the
    // width and the page number 270 below it. fillStatisticsReport later finds the count label by
    // its name vartotalcs in the page footer.
    return {
        label(text("vartotalcs"), 405, 15, 7785, 225, QString(), C),
        pageNumberLabel(text("Label3"), 405, 270, 7785, 225),
    };
}

} // namespace

ReportLayout makeFaultFrequencyReport()
{
    // The title is assigned before the sections list is built because the header's large label
    // copies r.title as its caption at construction; assigning it later would leave that label
    // with whatever title r held before.
    ReportLayout r;
    r.name = kFaultFrequencyReportName;
    r.title = text("设备故障频率统计报表");
    r.previewCaption = text("故障频率统计表");
    r.reportWidth = 8430;
    // Marked to refit its width to the paper when initializeReport starts it, unlike the ranking
    // layout.
    r.startup = StartupAction::FitWidthToPage;
    // Five sections in print order. The header's vardate, varws and varbc labels start with no
    // caption and the detail boxes start unbound, all to be filled by fillStatisticsReport.
    r.sections = {
        section(SectionKind::ReportHeader, kReportHeaderSection, 765,
                {label(text("Label2"), 2268, 0, 3552, 330, r.title, L, heiTi15()),
                 line(text("Line1"), 135, 735, 8055),
                 label(text("vardate"), 5325, 420, 2835, 300, QString(), L),
                 label(text("varws"), 405, 450, 2100, 270, QString(), L),
                 label(text("varbc"), 2700, 450, 2400, 270, QString(), L)}),
        section(SectionKind::PageHeader, kPageHeaderSection, 285,
                {label(text("Label6"), 615, 0, 900, 240, text("故障类型"), C),
                 label(text("Label4"), 3600, 0, 795, 240, text("故障时间"), R),
                 label(text("Label5"), 5565, 15, 795, 240, text("故障次数"), R),
                 line(text("Line2"), 135, 285, 8055)}),
        section(SectionKind::Detail, kDetailSection, 345,
                {textBox(text("txt_lx"), 585, 45, 2565, 285, QString(), L),
                 textBox(text("txt_shijian"), 3555, 45, 930, 285, QString(), C),
                 textBox(text("txt_cishu"), 5565, 45, 930, 285, QString(), C),
                 line(text("Line3"), 135, 345, 8055)}),
        section(SectionKind::PageFooter, kPageFooterSection, 510, statisticsFooter()),
        section(SectionKind::ReportFooter, kReportFooterSection, 0),
    };
    return r;
}

ReportLayout makeEquipmentRankingReport()
{
    ReportLayout r;
    r.name = kEquipmentRankingReportName;
    r.title = text("设备单机台故障排名报表");
    r.previewCaption = text("设备单机台故障排名报表");
    r.reportWidth = 8310;
    // None: this layout keeps its designed width of 8310 when started.
    r.startup = StartupAction::None;
    // Same section set as the frequency report, but the header has no varws label and the first
    // detail box is txt_sb instead of txt_lx; fillStatisticsReport binds both names, so it serves
    // either layout.
    r.sections = {
        section(SectionKind::ReportHeader, kReportHeaderSection, 780,
                {label(text("Label2"), 2835, 0, 3555, 330, r.title, L, heiTi15()),
                 label(text("varbc"), 405, 450, 2400, 270, QString(), L),
                 label(text("vardate"), 5565, 420, 2595, 300, QString(), L),
                 line(text("Line1"), 150, 735, 8055)}),
        section(SectionKind::PageHeader, kPageHeaderSection, 315,
                {label(text("Label6"), 1125, 30, 1185, 240, text("设备编号"), C),
                 label(text("Label4"), 3390, 30, 1095, 240, text("故障时间"), C),
                 label(text("Label5"), 5370, 15, 885, 240, text("故障次数"), C),
                 line(text("Line3"), 150, 270, 8055)}),
        section(SectionKind::Detail, kDetailSection, 360,
                {textBox(text("txt_sb"), 1125, 30, 1125, 285, QString(), C),
                 textBox(text("txt_shijian"), 3390, 30, 1125, 285, QString(), C),
                 textBox(text("txt_cishu"), 5295, 30, 1140, 285, QString(), C),
                 line(text("Line2"), 150, 315, 8055)}),
        section(SectionKind::PageFooter, kPageFooterSection, 510, statisticsFooter()),
        section(SectionKind::ReportFooter, kReportFooterSection, 75),
    };
    return r;
}

ReportLayout makeFaultCycleReport()
{
    ReportLayout r;
    r.name = kFaultCycleReportName;
    r.title = text("设备故障周期统计报表");
    r.previewCaption = text("故障周期统计");
    // Only this layout sets margins here; the other two keep whatever ReportLayout defaults to.
    r.leftMargin = 500;
    r.rightMargin = 400;
    r.reportWidth = 10740; // as designed: the right edge of vardate
    r.startup = StartupAction::FitWidthToPage;
    // Nine columns across the full width, each detail box under its heading label. The box names
    // must match kCycleDetailBindings, through which fillCycleReport binds them. The page footer
    // is this layout's own, with a narrower count label and the page number on the same line.
    r.sections = {
        section(SectionKind::ReportHeader, kReportHeaderSection, 1005,
                {label(text("Label1"), 3900, 60, 3555, 330, r.title, L, heiTi15()),
                 label(text("varws"), 105, 630, 6465, 270, QString(), L),
                 label(text("vardate"), 7905, 645, 2835, 300, QString(), L)}),
        section(SectionKind::PageHeader, kPageHeaderSection, 360,
                {label(text("Label2"), 60, 45, 675, 240, text("序号"), C),
                 label(text("Label3"), 885, 60, 885, 240, text("故障类型"), C),
                 label(text("Label4"), 3300, 45, 1185, 240, text("平均故障周期"), C),
                 label(text("Label5"), 4500, 45, 1185, 240, text("平均停机时间"), C),
                 label(text("Label6"), 5685, 45, 1185, 240, text("最短故障周期"), C),
                 label(text("Label7"), 6855, 45, 1185, 240, text("最长故障周期"), C),
                 label(text("Label8"), 8070, 45, 855, 240, text("样本数量"), C),
                 label(text("Label9"), 8940, 45, 885, 240, text("比例关系"), C),
                 label(text("Label10"), 9840, 45, 885, 240, text("受控状态"), C),
                 line(text("Line1"), 30, 330, 10695)}),
        section(SectionKind::Detail, kDetailSection, 315,
                {textBox(text("txt_xh"), 30, 60, 720, 255, QString(), C),
                 textBox(text("txt_gzlx"), 795, 60, 2610, 255, QString(), L),
                 textBox(text("txt_pjgzsj"), 3597, 60, 720, 255, QString(), C),
                 textBox(text("txt_pjtjsj"), 4497, 60, 1140, 255, QString(), C),
                 textBox(text("txt_mingzzq"), 5682, 60, 1140, 255, QString(), C),
                 textBox(text("txt_maxgzzq"), 6852, 60, 1140, 255, QString(), C),
                 textBox(text("txt_tjybsl"), 7992, 60, 915, 255, QString(), C),
                 textBox(text("txt_blgx"), 8952, 60, 900, 255, QString(), C),
                 textBox(text("txt_sfsk"), 9882, 60, 825, 255, QString(), C),
                 line(text("Line2"), 30, 300, 10695)}),
        section(SectionKind::PageFooter, kPageFooterSection, 225,
                {label(text("vartotalcs"), 315, 0, 5925, 225, QString(), C),
                 pageNumberLabel(text("Label11"), 7740, 0, 3000, 225)}),
        section(SectionKind::ReportFooter, kReportFooterSection, 0),
    };
    return r;
}

ReportLayout makeReport(const QString &name)
{
    // Names compare without regard to letter case, so any casing of a layout name finds it; any
    // other name yields a default-constructed layout with no sections.
    if (name.compare(kFaultFrequencyReportName, Qt::CaseInsensitive) == 0)
        return makeFaultFrequencyReport();
    if (name.compare(kEquipmentRankingReportName, Qt::CaseInsensitive) == 0)
        return makeEquipmentRankingReport();
    if (name.compare(kFaultCycleReportName, Qt::CaseInsensitive) == 0)
        return makeFaultCycleReport();
    return {};
}

QString shiftCaption(const QString &shift)
{
    // Prefixes a full-width colon label, e.g. the default shift 所有 gives 班次：所有.
    return QStringLiteral("班次：") + shift;
}

QString periodCaption(const QDate &start, const QDate &end)
{
    return dateText(start) + QStringLiteral(" 至 ") + dateText(end);
}

// Example footer: rowsAreAll false, rowCount 20 and rowUnit 种故障类型 give 列出, the formatted 20 and
// 种故障类型, then the formatted record count and the totals' hour and count texts exactly as passed.
void fillStatisticsReport(ReportLayout &layout, const StatisticsReportInputs &inputs, const QStringList &dataColumns)
{
    // The header labels get the period, the ranked-count phrase and the shift. The ranking layout
    // has no varws label, so the varws call finds no label of that name there.
    layout.setLabelCaption(kReportHeaderSection, QStringLiteral("vardate"), periodCaption(inputs.start, inputs.end));
    layout.setLabelCaption(kReportHeaderSection, QStringLiteral("varws"),
                           QStringLiteral("统计前") + inputs.rankedCountText + QStringLiteral("位故障类型"));
    layout.setLabelCaption(kReportHeaderSection, QStringLiteral("varbc"), shiftCaption(inputs.shift));
    // Says what it counts: the rows listed, then the period's records and totals.
    layout.setLabelCaption(kPageFooterSection, QStringLiteral("vartotalcs"),
                           QStringLiteral("%1 %2 %3，记录 %4 条，累计故障时间 %5 小时，累计故障次数 %6 次")
                               .arg(inputs.rowsAreAll ? QStringLiteral("共") : QStringLiteral("列出"),
                                    formatWholeNumber(inputs.rowCount), inputs.rowUnit,
                                    formatWholeNumber(inputs.recordCount), inputs.totalHours, inputs.totalCount));
    // QStringList::value returns an empty string past the end, so a data source with fewer than
    // three columns leaves the later boxes bound to an empty name instead of failing. txt_lx
    // exists only in the frequency layout and txt_sb only in the ranking one, so binding both to
    // the first column covers whichever layout was passed.
    const QString first = dataColumns.value(0);
    layout.bindTextBox(kDetailSection, QStringLiteral("txt_lx"), first);
    layout.bindTextBox(kDetailSection, QStringLiteral("txt_sb"), first);
    layout.bindTextBox(kDetailSection, QStringLiteral("txt_shijian"), dataColumns.value(1));
    layout.bindTextBox(kDetailSection, QStringLiteral("txt_cishu"), dataColumns.value(2));
}

QStringList cycleReportFields()
{
    // Collects the field names in table order, so the first is ID; the table's names are plain
    // ASCII, converted with fromLatin1.
    QStringList fields;
    for (const DetailBinding &binding : kCycleDetailBindings)
        fields << QString::fromLatin1(binding.field);
    return fields;
}

void fillCycleReport(ReportLayout &layout, const QString &minFrequencyText, const QString &minIntervalText,
                     const QString &maintenanceCycleText, const QDate &start, const QDate &end, qint64 recordCount)
{
    layout.setLabelCaption(kReportHeaderSection, QStringLiteral("vardate"), periodCaption(start, end));
    // The parameter texts are used as typed, e.g. 3, 30 and 90 give 频次>=3次  间隔>=30天  预防维修周期=90天,
    // with two spaces between the parts.
    layout.setLabelCaption(kReportHeaderSection, QStringLiteral("varws"),
                           QStringLiteral("频次>=") + minFrequencyText + QStringLiteral("次  间隔>=") + minIntervalText +
                               QStringLiteral("天  预防维修周期=") + maintenanceCycleText + QStringLiteral("天"));
    // recordCount here is the number of fault-type rows, shown as 共 N 种故障类型.
    layout.setLabelCaption(kPageFooterSection, QStringLiteral("vartotalcs"),
                           QStringLiteral("共 %1 种故障类型").arg(formatWholeNumber(recordCount)));
    // Binds each of the nine boxes to its field from kCycleDetailBindings, the same table
    // cycleReportFields reads, so the field list and the bindings cannot drift apart.
    for (const DetailBinding &binding : kCycleDetailBindings)
        layout.bindTextBox(kDetailSection, QString::fromLatin1(binding.textBox), QString::fromLatin1(binding.field));
}

} // namespace quorin::reports
