/*
 * Lays a report layout and its records out on pages in twips, and works out the paper size from a
 * printer. Paginator walks the records once and keeps a running height m_y. startPage opens a page
 * with its headers, and place appends a band at m_y and moves m_y down past it. finish adds the
 * page footers and resolves page numbers only after every page exists, because "%P" needs the
 * final count. Paper sizes come from Qt page sizes read in millimetres, and A4 is the fallback.
 */
#include "reports/ReportEngine.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace quorin::reports {

namespace {

PageGeometry geometryFromPageSize(const QPageSize &size, QPageLayout::Orientation orientation)
{
    // An invalid page size, and below that a zero size, fall back to A4.
    if (!size.isValid())
        return PageGeometry::a4();
    // Millimetres, not points: points are whole numbers and would make A4 11900 twips wide.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    if (mm.width() <= 0 || mm.height() <= 0)
        return PageGeometry::a4();
    // A twip is 1/1440 inch, so A4's 210 mm gives 11905.5, rounded to 11906, and 297 mm gives
    // 16838, which matches PageGeometry's A4 default.
    PageGeometry g{int(std::lround(mm.width() / 25.4 * kTwipsPerInch)), int(std::lround(mm.height() / 25.4 * kTwipsPerInch))};
    // The page size is given in portrait, so a landscape page swaps its width and height.
    if (orientation == QPageLayout::Landscape)
        std::swap(g.width, g.height);
    return g;
}

QString resolvePageNumbers(QString text, int page, int pageCount)
{
    // The match is case-sensitive, so "%p" and "%P" do not replace each other; on page 2 of 3, "第
    // %p 页 / 共 %P 页" becomes "第 2 页 / 共 3 页".
    text.replace(QLatin1String("%p"), QString::number(page), Qt::CaseSensitive);
    text.replace(QLatin1String("%P"), QString::number(pageCount), Qt::CaseSensitive);
    return text;
}

class Paginator {
public:
    Paginator(const ReportLayout &layout, const db::RecordSet &data, const PageGeometry &page)
        : m_layout(layout), m_data(data)
    {
        m_report.title = layout.title;
        m_report.previewCaption = layout.previewCaption;
        m_report.page = page;
        m_report.leftMargin = layout.leftMargin;
        m_report.topMargin = layout.topMargin;
        m_report.reportWidth = layout.reportWidth;
        // Detail bands must end at or above m_footerTop, which is the body bottom less the page
        // footer; A4 with a 1440 margin and a 300-twip footer gives 16838 − 1440 − 300 = 15098.
        m_report.bodyBottom = page.height - layout.bottomMargin;
        const Section *footer = layout.section(SectionKind::PageFooter);
        m_footerTop = m_report.bodyBottom - (footer ? footer->height : 0);
    }

    LaidOutReport run()
    {
        startPage();
        const Section *detail = m_layout.section(SectionKind::Detail);
        // Grouping needs both a group field and a group header section; a group field with no such
        // section prints the records ungrouped.
        const Section *group = m_layout.groupField.isEmpty() ? nullptr : m_layout.section(SectionKind::GroupHeader);
        const int groupColumn = group ? m_data.columnIndex(m_layout.groupField) : -1;
        if (detail) {
            QString currentGroup;
            for (qint64 record = 0; record < m_data.recordCount(); ++record) {
                const QString groupValue = group ? m_data.text(record, groupColumn) : QString();
                // Groups are compared between neighbouring records only, so a value that comes
                // back after another value starts a new group.
                const bool startsGroup = group && (record == 0 || groupValue != currentGroup);
                // The group header's height is counted with its first detail band, so the header
                // moves to the next page along with that band.
                const int needed = detail->height + (startsGroup ? group->height : 0);
                // A band that cannot fit even on a fresh page goes there anyway, so the report ends.
                if (m_y + needed > m_footerTop && m_detailsOnPage > 0) {
                    // A group that continues onto the new page gets its header again; a group that
                    // starts here gets its header below, so it is never placed twice.
                    startPage();
                    if (group && !startsGroup)
                        place(*group, record);
                }
                if (startsGroup) {
                    place(*group, record);
                    currentGroup = groupValue;
                }
                place(*detail, record);
                ++m_detailsOnPage;
            }
        }
        if (const Section *footer = m_layout.section(SectionKind::ReportFooter)) {
            // Column headings belong above rows: a page that only ends the report goes without them.
            if (footer->height > 0 && m_y + footer->height > m_footerTop)
                startPage(false);
            place(*footer, -1);
        }
        // finish must run last, because footers and page counts depend on every page already being
        // laid out.
        finish();
        return std::move(m_report);
    }

private:
    void startPage(bool withColumnHeadings = true)
    {
        ReportPage page;
        // Page numbers follow the page's position in the list, starting from 1.
        page.number = int(m_report.pages.size()) + 1;
        m_report.pages.append(page);
        m_y = m_layout.topMargin;
        m_detailsOnPage = 0;
        // The report header goes on page 1 only, above that page's page header.
        if (page.number == 1) {
            if (const Section *header = m_layout.section(SectionKind::ReportHeader))
                place(*header, -1);
        }
        if (!withColumnHeadings)
            return;
        if (const Section *header = m_layout.section(SectionKind::PageHeader))
            place(*header, -1);
    }

    void place(const Section &section, qint64 record)
    {
        // placeAt writes at a given top and leaves m_y alone, which lets finish put footers at
        // m_footerTop without moving the body's position.
        placeAt(m_report.pages.last(), section, record, m_y);
        m_y += section.height;
    }

    void placeAt(ReportPage &page, const Section &section, qint64 record, int top)
    {
        page.bands.append(PlacedBand{section.kind, section.name, top, section.height, record});
        for (const Control &control : section.controls) {
            PlacedItem item;
            item.kind = control.kind;
            item.section = section.kind;
            item.sectionName = section.name;
            item.name = control.name;
            // Control positions are relative to their band, so adding the left margin and the band
            // top gives page coordinates; m_y already starts at the top margin.
            item.left = m_layout.leftMargin + control.left;
            item.top = top + control.top;
            item.width = control.width;
            item.height = control.height;
            item.alignment = control.alignment;
            item.font = control.font;
            item.record = record;
            item.figure = control.figure;
            // Labels take their caption, and only captions from the layout get page numbers
            // resolved; text boxes read their field only in a record band with a bound field, so a
            // text box in a header or footer prints empty.
            if (control.kind == ControlKind::Label) {
                item.text = control.caption;
                item.pageNumbers = !control.captionIsData;
            } else if (control.kind == ControlKind::TextBox && record >= 0 && !control.field.isEmpty())
                item.text = m_data.text(record, m_data.columnIndex(control.field));
            page.items.append(item);
        }
    }

    void finish()
    {
        const Section *footer = m_layout.section(SectionKind::PageFooter);
        // The count is taken before the footers are placed; placing footers adds no pages.
        const int count = m_report.pageCount();
        for (ReportPage &page : m_report.pages) {
            // Footers wait for the page count, which "%P" needs.
            if (footer)
                placeAt(page, *footer, -1, m_footerTop);
            // Page numbers are resolved for every label on the page, including the footer labels
            // just added.
            for (PlacedItem &item : page.items) {
                if (item.kind == ControlKind::Label && item.pageNumbers)
                    item.text = resolvePageNumbers(item.text, page.number, count);
            }
        }
    }

    const ReportLayout &m_layout;
    const db::RecordSet &m_data;
    LaidOutReport m_report;
    int m_footerTop = 0;
    int m_y = 0;
    int m_detailsOnPage = 0;
};

} // namespace

PageGeometry pageGeometryOf(const QPrinter *printer)
{
    if (!printer)
        return PageGeometry::a4();
    const QPageLayout layout = printer->pageLayout();
    return geometryFromPageSize(layout.pageSize(), layout.orientation());
}

PageGeometry defaultPrinterPageGeometry()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return PageGeometry::a4();
    // The default printer's default paper is always taken as portrait.
    return geometryFromPageSize(info.defaultPageSize(), QPageLayout::Portrait);
}

LaidOutReport layOutReport(const ReportLayout &layout, const db::RecordSet &data, const PageGeometry &page)
{
    // Each call builds a new Paginator, and it refers to the layout and data only while run lasts.
    return Paginator(layout, data, page).run();
}

db::RecordSet textRecordSet(const QStringList &fields, const QList<QStringList> &rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QStringList &row : rows) {
        QVariantList cells;
        cells.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            cells.append(i < row.size() ? QVariant(row[i]) : QVariant(QString()));
        values.append(cells);
    }
    return db::RecordSet(fields, values);
}

} // namespace quorin::reports
