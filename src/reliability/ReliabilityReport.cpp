/*
 * Builds a printable banded report of the reliability results and can write it out as a PDF.
 * prepareReliabilityReport turns each row into its grid cell texts. It stores them in a record set
 * whose field names come from reportFields, and pairs that set with a layout from makeLayout. The
 * header and footer labels start empty and receive their captions afterwards. kColumns places each
 * field on one of three lines, so reportFields, the grid headings and the grid cells must keep one
 * column order. When a row is given to plot, the otherwise empty report footer is resized to hold
 * a caption and a drawn figure.
 */
#include "reliability/ReliabilityReport.h"

#include "db/TextHelpers.h"
#include "reliability/ReliabilityCharts.h"
#include "reliability/ReliabilityTable.h"
#include "reports/CycleReport.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

namespace quorin::reliability {

namespace {

using reports::Alignment;
using reports::Control;
using reports::Section;
using reports::SectionKind;

// Field names of the data source, one per grid column.
const QStringList &reportFields()
{
    static const QStringList fields = {
        QStringLiteral("number"),       QStringLiteral("faultType"),        QStringLiteral("failures"),
        QStringLiteral("suspensions"),  QStringLiteral("mtbf"),             QStringLiteral("meanInterval"),
        QStringLiteral("mttr"),         QStringLiteral("availability"),     QStringLiteral("beta"),
        QStringLiteral("betaBounds"),   QStringLiteral("eta"),              QStringLiteral("shapeOneP"),
        QStringLiteral("failureMode"),  QStringLiteral("b10"),              QStringLiteral("recommendedCycle"),
        QStringLiteral("cycleRange"),   QStringLiteral("saving"),           QStringLiteral("currentCycle"),
        QStringLiteral("trend")};
    return fields;
}

// Place of one grid field in a detail band. field indexes reportFields and the headings, left and
// width are in twips, and line picks the row within the band.
struct Column {
    int field;
    int left;
    int width;
    int line; // 0 or 1
};

// Three lines per fault type within 10740 twips: the counts and times, the fit and its verdict, the cycle.
constexpr Column kColumns[] = {
    {0, 0, 500, 0},      {1, 500, 2400, 0},   {2, 2900, 900, 0},   {3, 3800, 800, 0},   {4, 4600, 1100, 0},
    {5, 5700, 1200, 0},  {6, 6900, 1100, 0},  {7, 8000, 900, 0},   {8, 8900, 800, 0},   {10, 9700, 1040, 0},
    {12, 500, 4000, 1},  {9, 4500, 1400, 1},  {11, 5900, 1000, 1}, {13, 6900, 1200, 1}, {16, 8100, 900, 1},
    {18, 9000, 1740, 1}, {14, 500, 4000, 2},  {15, 4500, 2000, 2}, {17, 6500, 2800, 2},
};
constexpr int kLines = 3;
constexpr int kReportWidth = 10740;
// A control on line n sits at 30 + n*270 twips, so the lines start at 30, 300 and 570. The last
// 255-high text box ends at 825, above the detail rule at 3*270+45 = 855.
constexpr int kLineHeight = 270;
constexpr int kFigureHeight = 9600; // two plots one above the other

// varws, vardate and vartotalcs are created with empty captions, and prepareReliabilityReport
// fills them by section and name, so renaming one here must be matched there. ReportFooter is left
// at height 0 with no controls, so nothing prints after the table unless a plot is added.
reports::ReportLayout makeLayout()
{
    using reports::label;
    using reports::line;
    using reports::textBox;
    reports::ReportLayout r;
    r.name = kReliabilityReportName;
    r.title = QStringLiteral("设备可靠性分析报表");
    r.previewCaption = QStringLiteral("可靠性分析");
    r.leftMargin = 500;
    r.rightMargin = 400;
    r.reportWidth = kReportWidth;
    r.startup = reports::StartupAction::FitWidthToPage;

    const QStringList headings = reliabilityGridHeadings();
    QList<Control> header;
    QList<Control> detail;
    for (const Column &c : kColumns) {
        // Fault type, failure mode and recommended cycle are left-aligned; they are the wide cells
        // starting each line at 0 or 500. Every other cell is centred.
        const Alignment alignment = (c.field == 1 || c.field == 12 || c.field == 14) ? Alignment::Left : Alignment::Center;
        // Header label and detail text box share left, top and width, so each heading sits over
        // its value.
        header << label(QStringLiteral("Label_%1").arg(reportFields()[c.field]), c.left, 30 + c.line * kLineHeight,
                        c.width, 240, headings[c.field], alignment);
        detail << textBox(QStringLiteral("txt_%1").arg(reportFields()[c.field]), c.left, 30 + c.line * kLineHeight,
                          c.width, 255, reportFields()[c.field], alignment);
    }
    // Both rules lie below the third line: the header's at 870 in a 900-high band, the detail's at
    // 855 in an 870-high band.
    header << line(QStringLiteral("Line1"), 0, kLines * kLineHeight + 60, kReportWidth);
    detail << line(QStringLiteral("Line2"), 0, kLines * kLineHeight + 45, kReportWidth);

    r.sections = {
        Section{SectionKind::ReportHeader, reports::kReportHeaderSection, 1005,
                {label(QStringLiteral("Label1"), 3300, 60, 4200, 330, r.title, Alignment::Center, reports::heiTi15()),
                 label(QStringLiteral("varws"), 0, 630, 7400, 270, QString()),
                 label(QStringLiteral("vardate"), 7905, 645, 2835, 300, QString())}},
        Section{SectionKind::PageHeader, reports::kPageHeaderSection, kLines * kLineHeight + 90, header},
        Section{SectionKind::Detail, reports::kDetailSection, kLines * kLineHeight + 60, detail},
        Section{SectionKind::PageFooter, reports::kPageFooterSection, 225,
                {label(QStringLiteral("vartotalcs"), 315, 0, 5925, 225, QString(), Alignment::Center),
                 reports::pageNumberLabel(QStringLiteral("Label11"), 7740, 0, 3000, 225)}},
        Section{SectionKind::ReportFooter, reports::kReportFooterSection, 0, {}},
    };
    return r;
}

} // namespace

// The dates come from the checked parameters of the result. The other fields are the request's box
// texts as typed, so the report repeats the inputs as entered rather than as parsed.
ReliabilityReportInputs reportInputsOf(const ReliabilityRequest &request, const ReliabilityResult &result)
{
    return {result.parameters.startDate, result.parameters.endDate, request.cycle.minFrequency,
            request.cycle.minInterval,   request.cycle.maintenanceCycle, request.costRatio};
}

ReliabilityPrintJob prepareReliabilityReport(const QList<ReliabilityRow> &rows, const ReliabilityReportInputs &inputs,
                                             const ReliabilityRow *plotted)
{
    ReliabilityPrintJob job;
    // With no rows, hasData stays false and layout and data stay default, so callers must test
    // hasData before printing.
    if (rows.isEmpty()) {
        job.message = reports::kNoCycleResultMessage;
        return job;
    }
    QList<QVariantList> records;
    records.reserve(rows.size());
    // Each record is the row's grid cells in column order, stored as strings, so the report prints
    // the same text as the grid.
    for (const ReliabilityRow &row : rows) {
        QVariantList record;
        for (const QString &cell : reliabilityGridCells(row))
            record << cell;
        records << record;
    }
    job.data = db::RecordSet(reportFields(), records);
    job.layout = makeLayout();
    job.layout.setLabelCaption(reports::kReportHeaderSection, QStringLiteral("vardate"),
                               reports::periodCaption(inputs.start, inputs.end));
    // The box texts go in unparsed: "30", "90" and "5" give 间隔>=30天  预防维修周期=90天  费用比(故障/预防)=5.
    job.layout.setLabelCaption(reports::kReportHeaderSection, QStringLiteral("varws"),
                               // The minimum frequency is the cycle analysis's alone: not named here.
                               QStringLiteral("间隔>=%1天  预防维修周期=%2天  费用比(故障/预防)=%3")
                                   .arg(inputs.minIntervalText, inputs.maintenanceCycleText, inputs.costRatioText));
    // rows.size() counts result rows; with model grouping one fault type can fill several rows.
    job.layout.setLabelCaption(reports::kPageFooterSection, QStringLiteral("vartotalcs"),
                               QStringLiteral("共 %1 种故障类型").arg(rows.size()));
    if (plotted) {
        // makeLayout always adds a ReportFooter section, and this lookup relies on that. The
        // footer grows to 9600+600 = 10200 twips, with the caption spanning 200 to 500 and the
        // figure 560 to 10160.
        reports::Section *footer = job.layout.section(SectionKind::ReportFooter);
        // The lambda captures the plot data by value. The figure can therefore be painted after
        // this function returns, without the plotted row.
        const ReliabilityPlotData data = plotDataOf(*plotted);
        footer->height = kFigureHeight + 600;
        footer->controls = {
            reports::label(QStringLiteral("varplot"), 0, 200, kReportWidth, 300,
                           QStringLiteral("故障类型“%1”的威布尔概率图与可靠度曲线").arg(plotted->label()),
                           Alignment::Center),
            reports::figure(QStringLiteral("fig_reliability"), 0, 560, kReportWidth, kFigureHeight,
                            [data](QPainter &painter, const QSizeF &size) { paintReliabilityPlots(painter, size, data); }),
        };
        footer->controls[0].captionIsData = true;
    }
    job.hasData = true;
    return job;
}

// With no rows this returns false and, when error is given, copies the no-result message into it.
// writeReportPdf is never called in that case, so no file is written.
bool writeReliabilityReportPdf(const QList<ReliabilityRow> &rows, const ReliabilityReportInputs &inputs,
                               const ReliabilityRow *plotted, const QString &path, QString *error,
                               const reports::PageGeometry &page)
{
    const ReliabilityPrintJob job = prepareReliabilityReport(rows, inputs, plotted);
    if (!job.hasData) {
        if (error)
            *error = job.message;
        return false;
    }
    return reports::writeReportPdf(job.layout, job.data, path, error, page);
}

} // namespace quorin::reliability
