/*
 * Lays out reports with the paging engine and checks the rules it keeps: the header and footer
 * bands each page gets, detail bands in record order without gaps or crossing the page footer,
 * page numbering, report footers moved to a page of their own, detail bands taller than a page,
 * case-insensitive field binding, and group headers that start each group and repeat after a page
 * break. Expected page counts come from capacityOf, which recomputes from the section heights how
 * many detail bands fit, and from small handmade layouts whose numbers are traced in the comments.
 * checkStructure must hold for every report, and checkPageNumbers for every page.
 */
#include "ReportTestSupport.h"

#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::reports;
using namespace quorin::reports::test;

namespace {

// This is the cycle layout's page-footer label that holds the page-number pattern, and
// pageNumberText reads its expanded text.
const QStringList kPageNumberLabels = {QStringLiteral("Label11")};

// firstPage also subtracts the report header, which only page 1 carries.
struct Capacity {
    int firstPage = 0;
    int laterPages = 0;
};

// Detail bands that fit between the headers and the page footer, from the layout's own heights.
Capacity capacityOf(const ReportLayout &layout, const PageGeometry &page)
{
    // With smallLayout's numbers (page 5000 high, margins 500, page footer 200, report header 300,
    // page header 200, detail 1000), footerTop is 4300. Page 1 then holds (4300 − 500 − 300 − 200)
    // / 1000 = 3 bands and later pages (4300 − 500 − 200) / 1000 = 3. Integer division drops any
    // partial band.
    const int footerTop = page.height - layout.bottomMargin - layout.section(SectionKind::PageFooter)->height;
    const int detail = layout.section(SectionKind::Detail)->height;
    const int pageHeader = layout.section(SectionKind::PageHeader)->height;
    const int reportHeader = layout.section(SectionKind::ReportHeader)->height;
    // The report footer's height does not enter here, so raising it leaves the capacity unchanged,
    // which APageWithoutRowsHasNoColumnHeadings relies on.
    return {(footerTop - layout.topMargin - reportHeader - pageHeader) / detail,
            (footerTop - layout.topMargin - pageHeader) / detail};
}

// Fills the cycle layout's captions, refits it to the A4 width, then lays out that many generated
// rows, so every case shares one setup.
LaidOutReport layOutCycle(int records)
{
    ReportLayout layout = makeFaultCycleReport();
    // The totals label is later expected to show the records argument.
    fillCycleReport(layout, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"), QDate(2006, 3, 1),
                    QDate(2006, 3, 31), records);
    initializeReport(layout, PageGeometry::a4().width);
    return layOutReport(layout, textRecordSet(cycleReportFields(), cycleRows(records)), PageGeometry::a4());
}

// What must hold for every laid-out report, whatever its length.
void checkStructure(const LaidOutReport &report, qint64 records)
{
    ASSERT_GE(report.pageCount(), 1);
    // next counts the detail bands seen across all pages and must equal each band's record in
    // turn, so a lost, repeated or reordered record fails.
    qint64 next = 0;
    for (const ReportPage &page : report.pages) {
        SCOPED_TRACE(page.number);
        const QList<PlacedBand> headers = bandsOf(page, SectionKind::PageHeader);
        // The report header appears once, and only on page 1.
        EXPECT_EQ(bandsOf(page, SectionKind::ReportHeader).size(), page.number == 1 ? 1 : 0);
        const QList<PlacedBand> footers = bandsOf(page, SectionKind::PageFooter);
        ASSERT_EQ(footers.size(), 1);
        // Every page footer ends at the same bodyBottom, whatever the page holds.
        EXPECT_EQ(footers.first().top + footers.first().height, report.bodyBottom);
        // Column headings only above rows (the first page has them even for an empty report).
        if (page.number > 1 && bandsOf(page, SectionKind::Detail).isEmpty()) {
            EXPECT_TRUE(headers.isEmpty());
            continue;
        }
        ASSERT_EQ(headers.size(), 1);

        // The page header comes first (after the report header on page 1), detail bands follow it.
        const int expectedHeaderTop =
            page.number == 1 ? report.topMargin + bandsOf(page, SectionKind::ReportHeader).first().height
                             : report.topMargin;
        EXPECT_EQ(headers.first().top, expectedHeaderTop);
        // y follows the running bottom edge, so each detail band must start exactly where the one
        // before it ended.
        int y = headers.first().top + headers.first().height;
        for (const PlacedBand &band : bandsOf(page, SectionKind::Detail)) {
            EXPECT_EQ(band.record, next) << "records in order, none lost or repeated";
            EXPECT_EQ(band.top, y);
            EXPECT_LE(band.top + band.height, footers.first().top) << "detail band crosses the page break";
            y = band.top + band.height;
            ++next;
        }
    }
    EXPECT_EQ(next, records);
    // Whatever the record count, zero included, the last page carries the report footer.
    EXPECT_EQ(bandsOf(report.pages.last(), SectionKind::ReportFooter).size(), 1);
}

void checkPageNumbers(const LaidOutReport &report)
{
    // %p becomes the page number and %P the page count, so page 1 already shows the final total.
    for (const ReportPage &page : report.pages)
        EXPECT_EQ(pageNumberText(page, kPageNumberLabels),
                  QStringLiteral("第 %1 页 / 共 %2 页").arg(page.number).arg(report.pageCount()));
}

} // namespace

TEST(Pagination, RecordsFillPagesInOrder)
{
    const Capacity capacity = capacityOf(makeFaultCycleReport(), PageGeometry::a4());
    // At least two records fit on page 1, and 100 records need more than two pages, which keeps
    // the cases distinct.
    ASSERT_GT(capacity.firstPage, 1);
    ASSERT_GT(100, capacity.firstPage + capacity.laterPages); // a hundred records reach a third page
    const struct {
        const char *name;
        int records;
        int pages;
    } cases[] = {
        {"no record: headers and footer all the same", 0, 1},
        {"one record", 1, 1},
        {"exactly one page full", capacity.firstPage, 1},
        {"one more than a page starts a second page", capacity.firstPage + 1, 2},
        {"a hundred records", 100, 1 + (100 - capacity.firstPage + capacity.laterPages - 1) / capacity.laterPages},
    };
    // The expected cell texts come from a separate cycleRows(100) call, indexed by each band's
    // record.
    const QList<QStringList> rows = cycleRows(100);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LaidOutReport report = layOutCycle(c.records);
        checkStructure(report, c.records);
        ASSERT_EQ(report.pageCount(), c.pages);
        checkPageNumbers(report);
        for (const ReportPage &page : report.pages) {
            SCOPED_TRACE(page.number);
            const QList<PlacedBand> details = bandsOf(page, SectionKind::Detail);
            // Full pages until the records run out.
            const int capacityHere = page.number == 1 ? capacity.firstPage : capacity.laterPages;
            // Every page before the last must be filled to capacity.
            if (page.number < report.pageCount())
                EXPECT_EQ(details.size(), capacityHere);
            else
                EXPECT_LE(details.size(), capacityHere);
            // The totals label and the page header's headings repeat on every page.
            const PlacedItem *totals = itemNamed(page, QStringLiteral("vartotalcs"));
            ASSERT_NE(totals, nullptr);
            EXPECT_EQ(totals->text, QStringLiteral("共 %1 种故障类型").arg(c.records));
            const PlacedItem *heading = itemNamed(page, QStringLiteral("Label4"));
            ASSERT_NE(heading, nullptr);
            EXPECT_EQ(heading->text, QStringLiteral("平均故障周期"));
            // Text boxes show their own record's fields.
            for (const PlacedBand &band : details) {
                // itemNamed with a record picks that record's copy of the control, since each
                // detail band places its own copies.
                const PlacedItem *name = itemNamed(page, QStringLiteral("txt_gzlx"), band.record);
                const PlacedItem *ratio = itemNamed(page, QStringLiteral("txt_blgx"), band.record);
                ASSERT_NE(name, nullptr);
                ASSERT_NE(ratio, nullptr);
                // Cells 1 and 7 of a row feed txt_gzlx and txt_blgx.
                EXPECT_EQ(name->text, rows[band.record][1]);
                EXPECT_EQ(ratio->text, rows[band.record][7]);
            }
        }
    }
}

TEST(Pagination, ItemsArePlacedFromMarginsAndBandTops)
{
    const LaidOutReport report = layOutCycle(3);
    const ReportPage &page = report.pages[0];
    // Index 1 is the second detail band, which holds record 1.
    const PlacedBand band = bandsOf(page, SectionKind::Detail)[1];
    const PlacedItem *box = itemNamed(page, QStringLiteral("txt_pjtjsj"), 1);
    ASSERT_NE(box, nullptr);
    // 500 is the cycle layout's left margin and 4497 the box's left within its section. Its top
    // likewise adds the box's 60 to the band's top.
    EXPECT_EQ(box->left, 500 + 4497);
    EXPECT_EQ(box->top, band.top + 60);
    EXPECT_EQ(box->width, 1140);
    EXPECT_EQ(box->height, 255);
}

namespace {
// A small layout whose numbers make the report footer's page break easy to see.
ReportLayout smallLayout(int reportFooterHeight)
{
    ReportLayout layout;
    // With all margins at 500, the body starts at 500 on a page of any size.
    layout.leftMargin = layout.rightMargin = layout.topMargin = layout.bottomMargin = 500;
    layout.sections = {
        Section{SectionKind::ReportHeader, QStringLiteral("rh"), 300, {label(QStringLiteral("t"), 0, 0, 1000, 300, QStringLiteral("T"))}},
        Section{SectionKind::PageHeader, QStringLiteral("ph"), 200, {}},
        Section{SectionKind::Detail, QStringLiteral("d"), 1000, {textBox(QStringLiteral("x"), 0, 0, 1000, 300, QStringLiteral("F"))}},
        Section{SectionKind::PageFooter, QStringLiteral("pf"), 200,
                {label(QStringLiteral("n"), 0, 0, 1000, 200, QStringLiteral("第%p页/共%P页"))}},
        Section{SectionKind::ReportFooter, QStringLiteral("rf"), reportFooterHeight, {label(QStringLiteral("end"), 0, 0, 1000, 200, QStringLiteral("完"))}},
    };
    return layout;
}
} // namespace

TEST(Pagination, ReportFooterThatDoesNotFitGoesOnANewPage)
{
    // Body 500..4300 above the footer: headers end at 1000, three details end at 4000.
    const PageGeometry page{3000, 5000};
    const db::RecordSet data = textRecordSet({QStringLiteral("F")}, {{"a"}, {"b"}, {"c"}});
    // A 300-twip report footer runs from 4000 to exactly 4300, where the page footer starts, so it
    // fits. At 301 it would cross by one twip.
    const LaidOutReport fits = layOutReport(smallLayout(300), data, page);
    checkStructure(fits, 3);
    EXPECT_EQ(fits.pageCount(), 1);

    const LaidOutReport moves = layOutReport(smallLayout(301), data, page);
    checkStructure(moves, 3);
    ASSERT_EQ(moves.pageCount(), 2);
    // The page the report footer moved to holds no rows, and the page numbers on both pages count
    // two pages.
    EXPECT_TRUE(bandsOf(moves.pages[1], SectionKind::Detail).isEmpty());
    EXPECT_EQ(itemNamed(moves.pages[1], QStringLiteral("n"))->text, QStringLiteral("第2页/共2页"));
    EXPECT_EQ(itemNamed(moves.pages[0], QStringLiteral("n"))->text, QStringLiteral("第1页/共2页"));
}

TEST(Pagination, DetailTallerThanAPageStillEnds)
{
    ReportLayout layout = smallLayout(0);
    // A detail band of 10000 twips is taller than the whole 3800-twip body, yet each record is
    // still placed, one per page, and the layout ends after two pages.
    layout.section(SectionKind::Detail)->height = 10000;
    const LaidOutReport report =
        layOutReport(layout, textRecordSet({QStringLiteral("F")}, {{"a"}, {"b"}}), PageGeometry{3000, 5000});
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(bandsOf(report.pages[0], SectionKind::Detail).size(), 1);
    EXPECT_EQ(bandsOf(report.pages[1], SectionKind::Detail).size(), 1);
}

TEST(Pagination, TextBoxesFindTheirFieldWithoutRegardToCaseAndShowEmptyForUnknownFields)
{
    ReportLayout layout = smallLayout(0);
    // Adds a second text box bound to a field that the record set does not have.
    layout.section(SectionKind::Detail)->controls.append(textBox(QStringLiteral("y"), 0, 300, 1000, 300, QStringLiteral("nosuch")));
    // The lowercase "f" must still find the column named "F".
    layout.section(SectionKind::Detail)->controls[0].field = QStringLiteral("f");
    const LaidOutReport report =
        layOutReport(layout, textRecordSet({QStringLiteral("F")}, {{QStringLiteral("值")}}), PageGeometry{3000, 5000});
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("x"), 0)->text, QStringLiteral("值"));
    // A field the record set lacks gives an empty string.
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("y"), 0)->text, QString());
}

namespace {

// A small layout with a group header: page header 500, group header 400, detail 1000, footer 500,
// margins 1000 on A4 (16838 high): the body runs from 1000 to 15338.
ReportLayout groupedLayout()
{
    ReportLayout layout;
    layout.topMargin = layout.bottomMargin = 1000;
    // Records are grouped by field g, and a group header band starts each run of records that
    // share a value.
    layout.groupField = QStringLiteral("g");
    Section pageHeader{SectionKind::PageHeader, QStringLiteral("ph"), 500, {}};
    // The header's text box is bound to "G" and matches the "g" column because field names ignore
    // case.
    Section group{SectionKind::GroupHeader, QStringLiteral("gh"), 400, {textBox(QStringLiteral("txt_g"), 0, 0, 2000, 300, QStringLiteral("G"))}};
    Section detail{SectionKind::Detail, QStringLiteral("d"), 1000, {}};
    Section footer{SectionKind::PageFooter, QStringLiteral("pf"), 500, {}};
    layout.sections = {pageHeader, group, detail, footer};
    return layout;
}

// Writes a page's group header and detail bands as text: each group header as G followed by its
// band's record, and each detail band as its bare record number. Other bands are skipped.
QString bandsText(const ReportPage &page)
{
    QStringList kinds;
    for (const PlacedBand &band : page.bands) {
        if (band.kind == SectionKind::GroupHeader)
            kinds << QStringLiteral("G%1").arg(band.record);
        else if (band.kind == SectionKind::Detail)
            kinds << QString::number(band.record);
    }
    return kinds.join(u' ');
}

} // namespace

TEST(Pagination, GroupHeadersStartGroupsAndCarryOverPages)
{
    // Page 1: page header 1000-1500, a's header to 1900, its 10 records to 11900; b's header to
    // 12300 and records 10, 11, 12 to 15300 (the footer starts at 15338). Record 13 goes to page 2,
    // under b's header again.
    QList<QStringList> rows;
    for (int i = 0; i < 10; ++i)
        rows << QStringList{QStringLiteral("a")};
    for (int i = 0; i < 4; ++i)
        rows << QStringList{QStringLiteral("b")};
    const LaidOutReport report = layOutReport(groupedLayout(), textRecordSet({QStringLiteral("g")}, rows), PageGeometry::a4());
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(bandsText(report.pages[0]), QStringLiteral("G0 0 1 2 3 4 5 6 7 8 9 G10 10 11 12"));
    EXPECT_EQ(bandsText(report.pages[1]), QStringLiteral("G13 13"));
    // The repeated header on page 2 takes record 13, the first record there, and shows its group's
    // value b.
    ASSERT_NE(itemNamed(report.pages[1], QStringLiteral("txt_g"), 13), nullptr);
    EXPECT_EQ(itemNamed(report.pages[1], QStringLiteral("txt_g"), 13)->text, QStringLiteral("b"));
}

TEST(Pagination, AGroupHeaderIsNeverLeftAloneAtTheFootOfAPage)
{
    // 12 records of a end at 1900 + 12000 = 13900: b's header (to 14300) and first record (to 15300)
    // fit above the footer (15338). 13 records end at 14900: b's header alone would fit (15300) but
    // not its record, so both go to page 2.
    for (const int first : {12, 13}) {
        SCOPED_TRACE(first);
        QList<QStringList> rows;
        for (int i = 0; i < first; ++i)
            rows << QStringList{QStringLiteral("a")};
        rows << QStringList{QStringLiteral("b")};
        const LaidOutReport report =
            layOutReport(groupedLayout(), textRecordSet({QStringLiteral("g")}, rows), PageGeometry::a4());
        // With 12 records of a, one page is enough. With 13, b's header moves to page 2 together
        // with its record.
        ASSERT_EQ(report.pageCount(), first == 12 ? 1 : 2);
        const ReportPage &last = report.pages.last();
        // In both cases the last page ends with b's header followed by b's record, whose number
        // equals first.
        EXPECT_TRUE(bandsText(last).endsWith(QStringLiteral("G%1 %1").arg(first))) << bandsText(last).toStdString();
    }
}

// Column headings stand above rows: a report footer pushed onto a page of its own goes there alone.
TEST(Pagination, APageWithoutRowsHasNoColumnHeadings)
{
    ReportLayout layout = makeFaultCycleReport();
    const Capacity capacity = capacityOf(layout, PageGeometry::a4());
    // Raising the report footer to 1500 does not change the capacity computed above, since
    // capacityOf ignores the report footer.
    for (Section &section : layout.sections) {
        if (section.kind == SectionKind::ReportFooter)
            section.height = 1500; // a signature block
    }
    // These counts fill page 1, or pages 1 and 2, to capacity. The space left below the last row
    // is less than one detail band, too little for the 1500-twip footer.
    for (const int records : {capacity.firstPage, capacity.firstPage + capacity.laterPages}) {
        SCOPED_TRACE(records);
        // Unlike layOutCycle, this layout is neither filled nor refitted, and cycleRecords builds
        // the record set straight from the rows.
        const LaidOutReport report = layOutReport(layout, cycleRecords(cycleRows(records)), PageGeometry::a4());
        ASSERT_GE(report.pageCount(), 2);
        const ReportPage &last = report.pages.last();
        EXPECT_TRUE(bandsOf(last, SectionKind::Detail).isEmpty());
        EXPECT_TRUE(bandsOf(last, SectionKind::PageHeader).isEmpty());
        EXPECT_EQ(bandsOf(last, SectionKind::ReportFooter).size(), 1);
        EXPECT_EQ(bandsOf(last, SectionKind::PageFooter).size(), 1); // still numbered
        for (const ReportPage &page : report.pages) {
            // Every earlier page holds rows, so it keeps its column headings.
            if (page.number < last.number) {
                EXPECT_EQ(bandsOf(page, SectionKind::PageHeader).size(), 1) << page.number;
            }
        }
    }
}
