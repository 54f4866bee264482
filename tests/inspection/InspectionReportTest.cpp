// The printed list: groups per equipment, page numbers, and what a page holds.
#include "inspection/InspectionReport.h"

#include "db/TextHelpers.h"
#include "reports/ReportPainter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;
using reports::SectionKind;

namespace {

// The same day the due fixture plans from, so offsets read the same in both files.
const QDate kToday(2024, 6, 15);

// `perEquipment` rows for each of the equipment, inspect-by dates spread over the horizon.
QList<inspection::DueRow> rows(const QStringList &equipment, int perEquipment)
{
    QList<inspection::DueRow> list;
    int n = 0;
    for (const QString &number : equipment) {
        for (int i = 0; i < perEquipment; ++i, ++n) {
            inspection::DueRow row;
            row.equipmentNo = number;
            row.equipmentName = QStringLiteral("设备") + number;
            // Fault names restart at 故障00 for each machine. The two-digit padding keeps them in
            // numeric order when compared as text.
            row.faultType = QStringLiteral("故障%1").arg(i, 2, 10, QLatin1Char('0'));
            row.failureCount = 3 + i;
            // Row i fails at T-20-i, so its next failure is T-i and its inspect date T-i-3. For
            // example, i=1 gives T-4, earlier than i=0's T-3, which is why 故障01 is printed first.
            row.lastFailure = kToday.addDays(-20 - i);
            row.lastRenewal = row.lastFailure;
            row.intervalDays = 20;
            row.expectedNext = row.lastFailure.addDays(20);
            row.inspectBy = row.expectedNext.addDays(-3);
            row.status = row.inspectBy < kToday ? inspection::DueStatus::Overdue : inspection::DueStatus::Today;
            list << row;
        }
    }
    return list;
}

reports::LaidOutReport layOut(const inspection::InspectionReport &report)
{
    // Copied because initializeReport changes the layout and the report is const.
    reports::ReportLayout layout = report.layout;
    // The layout is initialized for the A4 width before layOutReport places bands with the same
    // geometry.
    reports::initializeReport(layout, reports::PageGeometry::a4().width);
    return reports::layOutReport(layout, report.data, reports::PageGeometry::a4());
}

// Returns the text of the first placed item with this name, or an empty string when none exists.
// An absent item and an empty one therefore look the same.
QString textOf(const reports::ReportPage &page, const QString &name)
{
    for (const reports::PlacedItem &item : page.items) {
        if (item.name == name)
            return item.text;
    }
    return {};
}

} // namespace

TEST(InspectionReport, OnePageWithItsHeaderAndGroups)
{
    const inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    // Given out of equipment order: the sheet groups them in list order.
    const inspection::InspectionReport report =
        inspection::makeInspectionReport(rows({QStringLiteral("B2"), QStringLiteral("A1")}, 2), parameters);
    const reports::LaidOutReport laid = layOut(report);
    // Four detail rows plus headers and footers fit on a single A4 page.
    ASSERT_EQ(laid.pageCount(), 1);
    const reports::ReportPage &page = laid.pages.first();
    EXPECT_EQ(laid.title, QStringLiteral("点检项目报表"));
    EXPECT_EQ(textOf(page, QStringLiteral("lbl_title")), QStringLiteral("点检项目报表"));
    EXPECT_EQ(textOf(page, QStringLiteral("vardate")), QStringLiteral("日期：2024-06-15"));
    // The default horizon of 14 days must appear in the parameters line.
    EXPECT_TRUE(textOf(page, QStringLiteral("varws")).contains(QStringLiteral("14天内"))) << textOf(page, QStringLiteral("varws")).toStdString();
    EXPECT_EQ(textOf(page, QStringLiteral("vartotalcs")), QStringLiteral("共 4 个点检项目"));
    EXPECT_EQ(textOf(page, QStringLiteral("lbl_pages")), QStringLiteral("第 1 页 / 共 1 页"));
    EXPECT_FALSE(textOf(page, QStringLiteral("lbl_qz")).isEmpty());

    // Bands in order: report header, page header, then A1's group and rows, then B2's.
    QList<SectionKind> kinds;
    QStringList groups;
    for (const reports::PlacedBand &band : page.bands)
        kinds << band.kind;
    for (const reports::PlacedItem &item : page.items) {
        if (item.section == SectionKind::GroupHeader && item.kind == reports::ControlKind::TextBox)
            groups << item.text;
    }
    // Groups come in equipment order: A1 before B2, although B2 was given first. The report footer
    // precedes the page footer on the last page.
    const QList<SectionKind> expected{SectionKind::ReportHeader, SectionKind::PageHeader, SectionKind::GroupHeader,
                                      SectionKind::Detail,       SectionKind::Detail,     SectionKind::GroupHeader,
                                      SectionKind::Detail,       SectionKind::Detail,     SectionKind::ReportFooter,
                                      SectionKind::PageFooter};
    EXPECT_EQ(kinds, expected);
    // A row with no location shows 未填 in the group heading.
    EXPECT_EQ(groups, (QStringList{QStringLiteral("位置：未填　设备：A1　设备A1"), QStringLiteral("位置：未填　设备：B2　设备B2")}));
    // Numbered through the sheet; within a machine the earliest inspect-by date first (A1's second
    // row, 故障01, is due at T-4, its first at T-3).
    EXPECT_EQ(report.data.text(0, report.data.columnIndex(QStringLiteral("number"))), QStringLiteral("1"));
    EXPECT_EQ(report.data.text(3, report.data.columnIndex(QStringLiteral("number"))), QStringLiteral("4"));
    EXPECT_EQ(report.data.text(0, report.data.columnIndex(QStringLiteral("faultType"))), QStringLiteral("故障01"));
    EXPECT_EQ(report.data.text(0, report.data.columnIndex(QStringLiteral("inspectionDate"))), QStringLiteral("2024-06-11"));
    EXPECT_EQ(report.data.text(1, report.data.columnIndex(QStringLiteral("inspectionDate"))), QStringLiteral("2024-06-12"));
}

TEST(InspectionReport, GroupsCarryOverPagesWithTheirHeader)
{
    const inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    const QList<inspection::DueRow> list = rows({QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}, 25);
    const reports::LaidOutReport laid = layOut(inspection::makeInspectionReport(list, parameters));
    // 75 rows over three machines need at least three pages.
    ASSERT_GE(laid.pageCount(), 3);
    qint64 details = 0;
    for (const reports::ReportPage &page : laid.pages) {
        SCOPED_TRACE(page.number);
        EXPECT_EQ(textOf(page, QStringLiteral("lbl_pages")),
                  QStringLiteral("第 %1 页 / 共 %2 页").arg(page.number).arg(laid.pageCount()));
        // Every page starts its body with a group header, so the machine is named on every page.
        const int firstBody = page.number == 1 ? 2 : 1;
        ASSERT_GT(page.bands.size(), firstBody);
        EXPECT_EQ(page.bands[firstBody].kind, SectionKind::GroupHeader);
        for (qsizetype i = 0; i < page.bands.size(); ++i) {
            const reports::PlacedBand &band = page.bands[i];
            if (band.kind == SectionKind::Detail)
                ++details;
            // Never a group header alone at the foot of a page.
            if (band.kind == SectionKind::GroupHeader) {
                // A group header must be followed by a detail on the same page, so the header is
                // never left alone at the page foot.
                ASSERT_LT(i + 1, page.bands.size());
                EXPECT_EQ(page.bands[i + 1].kind, SectionKind::Detail);
            }
            if (band.kind != SectionKind::PageFooter) {
                // Every band except the page footer must end at least 280 units above bodyBottom.
                EXPECT_LE(band.top + band.height, laid.bodyBottom - 280);
            }
        }
    }
    // Summed over all pages, each row is printed exactly once: none dropped and none repeated at a
    // page break.
    EXPECT_EQ(details, list.size());
}

TEST(InspectionReport, PdfOrNothingToPrint)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    const inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    QString error;
    // An empty list is refused with kNothingDueMessage, and no file is created.
    EXPECT_FALSE(inspection::writeInspectionReportPdf({}, parameters, path, &error));
    EXPECT_EQ(error, inspection::kNothingDueMessage);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(inspection::writeInspectionReportPdf(rows({QStringLiteral("A1")}, 3), parameters, path, &error))
        << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A written PDF starts with the standard %PDF- signature.
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
}
