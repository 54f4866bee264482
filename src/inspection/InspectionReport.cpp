/*
 * Builds the printable inspection sheet from due rows. makeInspectionLayout fixes the sections and
 * controls in twips. makeInspectionReport sorts the rows into route order, turns each into a
 * record whose values follow fields(), and fills the header and footer captions by section and
 * label name. writeInspectionReportPdf hands layout and records to the PDF writer. The column
 * table drives the page headings, the detail boxes and the field names alike, so those stay
 * aligned; the record built per row must still list its values in that same order.
 */
#include "inspection/InspectionReport.h"

#include "db/TextHelpers.h"
#include "reports/ReportPainter.h"

#include <algorithm>

namespace quorin::inspection {

namespace {

using reports::Alignment;
using reports::SectionKind;

// Group field and first value of every record: the location-and-equipment caption, so rows are
// grouped by that text.
const QString kEquipmentField = QStringLiteral("equipment");

// Columns of the sheet: field, heading, left, width (twips from the report's left edge).
struct Column {
    const char *field;
    const char *heading;
    int left;
    int width;
};
// Each left is the previous left plus width plus a 20-twip gap, e.g. 0+450+20=470. The tick and
// sign columns below keep that spacing and end at 9400+1300=10700, the width that every rule and
// full-width label spans.
constexpr Column kColumns[] = {
    {"number", "序号", 0, 450},
    {"faultType", "故障类型", 470, 1600},
    {"failures", "失效次数", 2090, 700},
    {"lastRenewal", "上次更新", 2810, 1100},
    {"intervalDays", "间隔天", 3930, 700},
    {"basis", "依据", 4650, 1200},
    {"expectedFailure", "预计下次故障", 5870, 1150},
    {"inspectionDate", "点检日期", 7040, 1100},
    {"status", "状态", 8160, 650},
};
constexpr int kTickLeft = 8830;
constexpr int kTickWidth = 550;
constexpr int kSignLeft = 9400;
constexpr int kSignWidth = 1300;
constexpr int kRuleWidth = kSignLeft + kSignWidth;

// The name given here is what setLabelCaption looks up later, so Section4 and Section3 must match
// in both places.
reports::Section section(SectionKind kind, const char *name, int height)
{
    reports::Section s;
    s.kind = kind;
    s.name = QString::fromUtf8(name);
    s.height = height;
    return s;
}

// The equipment caption, then one field per column in table order: ten names in all.
// makeInspectionReport builds each record in this same order.
QStringList fields()
{
    QStringList names{kEquipmentField};
    for (const Column &column : kColumns)
        names << QString::fromUtf8(column.field);
    return names;
}

QString equipmentCaption(const DueRow &row)
{
    QString text = QStringLiteral("位置：%1　设备：").arg(HasText(row.location) ? row.location.trimmed() : QStringLiteral("未填"))
        + row.equipmentNo;
    if (HasText(row.equipmentName))
        text += QStringLiteral("　") + row.equipmentName.trimmed();
    return text;
}

// With the default parameters (14, 3, 3, 3) this reads 范围：已逾期、今日及14天内  提前3天点检  近3年失效≥3次.
QString scopeCaption(const DueParameters &parameters)
{
    return QStringLiteral("范围：已逾期、今日及%1天内  提前%2天点检  近%3年失效≥%4次")
        .arg(parameters.horizonDays)
        .arg(parameters.leadDays)
        .arg(parameters.lookBackYears)
        .arg(parameters.minFailures);
}

} // namespace

reports::ReportLayout makeInspectionLayout()
{
    reports::ReportLayout layout;
    layout.name = kInspectionReportName;
    layout.title = kInspectionReportTitle;
    layout.previewCaption = kInspectionReportTitle;
    layout.leftMargin = 500;
    layout.rightMargin = 400;
    layout.topMargin = 720;
    layout.bottomMargin = 720;
    layout.startup = reports::StartupAction::FitWidthToPage;
    // Groups are formed on the caption text, so the rows of one machine need to be adjacent;
    // makeInspectionReport sorts them that way.
    layout.groupField = kEquipmentField;

    auto bold = reports::songTi9();
    bold.bold = true;
    auto title = reports::heiTi15();

    // varws and vardate start empty; makeInspectionReport fills them with the scope and the date.
    reports::Section header = section(SectionKind::ReportHeader, "Section4", 1080);
    header.controls << reports::label(QStringLiteral("lbl_title"), 0, 60, kRuleWidth, 420, kInspectionReportTitle,
                                      Alignment::Center, title)
                    << reports::label(QStringLiteral("varws"), 0, 660, 7600, 270, QString())
                    << reports::label(QStringLiteral("vardate"), 7700, 660, kRuleWidth - 7700, 270, QString(),
                                      Alignment::Right);

    // Headings take each column's left and width, so they sit over the matching detail boxes. The
    // rule at 350 closes the 380-twip band.
    reports::Section pageHeader = section(SectionKind::PageHeader, "Section2", 380);
    for (const Column &column : kColumns) {
        pageHeader.controls << reports::label(QStringLiteral("lbl_") + QString::fromUtf8(column.field), column.left, 60,
                                              column.width, 240, QString::fromUtf8(column.heading), Alignment::Center,
                                              bold);
    }
    pageHeader.controls << reports::label(QStringLiteral("lbl_jc"), kTickLeft, 60, kTickWidth, 240,
                                          QStringLiteral("检查"), Alignment::Center, bold)
                        << reports::label(QStringLiteral("lbl_qz"), kSignLeft, 60, kSignWidth, 240,
                                          QStringLiteral("点检人签字"), Alignment::Center, bold)
                        << reports::line(QStringLiteral("line_head"), 0, 350, kRuleWidth);

    reports::Section group = section(SectionKind::GroupHeader, "GroupHeader1", 420);
    group.controls << reports::textBox(QStringLiteral("txt_equipment"), 0, 110, kRuleWidth, 270, kEquipmentField,
                                       Alignment::Left, bold)
                   << reports::line(QStringLiteral("line_group"), 0, 400, kRuleWidth);

    // Rows tall enough to write in.
    reports::Section detail = section(SectionKind::Detail, "Section1", 480);
    // Only the fault type column is left-aligned. QByteArrayView compares the characters of the
    // field name, not the pointers.
    for (const Column &column : kColumns) {
        const bool left = QByteArrayView(column.field) == "faultType";
        detail.controls << reports::textBox(QStringLiteral("txt_") + QString::fromUtf8(column.field), column.left, 110,
                                            column.width, 260, QString::fromUtf8(column.field),
                                            left ? Alignment::Left : Alignment::Center);
    }
    // The tick square uses a 12-point copy of the body font. The signature line is inset 100 twips
    // at each side of its column (9500 to 10600), just above the row rule at 470.
    auto box = reports::songTi9();
    box.pointSize = 12;
    detail.controls << reports::label(QStringLiteral("lbl_tick"), kTickLeft, 90, kTickWidth, 300, QStringLiteral("□"),
                                      Alignment::Center, box)
                    << reports::line(QStringLiteral("line_sign"), kSignLeft + 100, 380, kSignWidth - 200)
                    << reports::line(QStringLiteral("line_row"), 0, 470, kRuleWidth);

    // vartotalcs receives the item count later. The page number takes the last 3000 twips, 7700 to
    // 10700.
    reports::Section footer = section(SectionKind::PageFooter, "Section3", 280);
    footer.controls << reports::label(QStringLiteral("vartotalcs"), 0, 20, 6000, 240, QString())
                    << reports::pageNumberLabel(QStringLiteral("lbl_pages"), kRuleWidth - 3000, 20, 3000, 240);

    // A legend of the bases and of the date arithmetic, then blanks for the inspector, the
    // completion date and the check.
    reports::Section reportFooter = section(SectionKind::ReportFooter, "Section5", 1250);
    reportFooter.controls
        << reports::label(QStringLiteral("lbl_basis"), 0, 120, kRuleWidth, 240,
                          QStringLiteral("依据：预防更换到期＝该故障类型的建议更换周期到期；风险＝范围内失效的概率"
                                         "（明显高于平均）；平均间隔（数据不足）＝本设备本故障的平均失效间隔。"))
        << reports::label(QStringLiteral("lbl_dates"), 0, 380, kRuleWidth, 240,
                          QStringLiteral("预计下次故障＝上次更新＋间隔天（取整天）；点检日期＝预计下次故障－提前天数；风险项目今日点检。"))
        << reports::label(QStringLiteral("lbl_inspector"), 0, 720, 3400, 270, QStringLiteral("点检人：______________"))
        << reports::label(QStringLiteral("lbl_date"), 3600, 720, 3400, 270, QStringLiteral("完成日期：______________"))
        << reports::label(QStringLiteral("lbl_check"), 7200, 720, kRuleWidth - 7200, 270,
                          QStringLiteral("审核：______________"));

    layout.sections = {header, pageHeader, group, detail, footer, reportFooter};
    return layout;
}

InspectionReport makeInspectionReport(const QList<DueRow> &rows, const DueParameters &parameters)
{
    // A copy is sorted. stable_sort keeps the incoming order of rows that tie on location, number
    // and dueRowLess.
    QList<DueRow> ordered = rows;
    // The inspector's route: location by location, machine by machine.
    std::stable_sort(ordered.begin(), ordered.end(), [](const DueRow &left, const DueRow &right) {
        if (const int c = compareListText(left.location, right.location); c != 0)
            return c < 0;
        if (const int c = compareListText(left.equipmentNo, right.equipmentNo); c != 0)
            return c < 0;
        return dueRowLess(left, right);
    });
    QList<QVariantList> records;
    records.reserve(ordered.size());
    // Numbering runs 1, 2, 3 … across the whole sheet and does not restart for each machine.
    qint64 number = 0;
    for (const DueRow &row : ordered) {
        const QStringList cells = row.cells();
        // cells() is read at positions 4 to 11, so it needs at least twelve entries. Taking 8
        // before 7 puts the value at 8 under intervalDays and the one at 7 under basis.
        QVariantList record{equipmentCaption(row), ++number};
        // 故障类型, 失效次数, 上次更新, 依据 … 状态 of the list's columns, in the sheet's order.
        for (const int column : {4, 5, 6, 8, 7, 9, 10, 11})
            record << cells[column];
        records << record;
    }
    InspectionReport report{makeInspectionLayout(), db::RecordSet(fields(), records)};
    // Section and label names must match those set in makeInspectionLayout, or the caption is not
    // placed.
    report.layout.setLabelCaption(QStringLiteral("Section4"), QStringLiteral("vardate"),
                                  QStringLiteral("日期：") + dateText(parameters.today));
    report.layout.setLabelCaption(QStringLiteral("Section4"), QStringLiteral("varws"), scopeCaption(parameters));
    // The count is the number of rows given, which equals the last item number.
    report.layout.setLabelCaption(QStringLiteral("Section3"), QStringLiteral("vartotalcs"),
                                  QStringLiteral("共 %1 个点检项目").arg(ordered.size()));
    return report;
}

bool writeInspectionReportPdf(const QList<DueRow> &rows, const DueParameters &parameters, const QString &path,
                              QString *error, const reports::PageGeometry &page)
{
    // An empty list writes no file and returns false, with kNothingDueMessage when an error slot
    // is given.
    if (rows.isEmpty()) {
        if (error)
            *error = kNothingDueMessage;
        return false;
    }
    const InspectionReport report = makeInspectionReport(rows, parameters);
    return reports::writeReportPdf(report.layout, report.data, path, error, page);
}

} // namespace quorin::inspection
