#pragma once

#include "db/RecordSet.h"
#include "reports/ReportLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

namespace quorin::reports {

// Paper size in twips.
struct PageGeometry {
    int width = 11906;  // A4 portrait
    int height = 16838;

    static PageGeometry a4() { return {}; }
    bool operator==(const PageGeometry &) const = default;
};

// The paper of a printer; A4 when there is no printer or it reports no paper.
PageGeometry pageGeometryOf(const QPrinter *printer);
// The paper of the system's default printer; A4 when no printer is installed.
PageGeometry defaultPrinterPageGeometry();

// A control put on a page: page coordinates in twips (paper's top-left corner is 0,0), text resolved.
struct PlacedItem {
    ControlKind kind = ControlKind::Label;
    SectionKind section = SectionKind::Detail;
    QString sectionName;
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString text;
    Alignment alignment = Alignment::Left;
    ReportFont font;
    qint64 record = -1; // detail items: the record shown; -1 elsewhere
    bool pageNumbers = false; // a layout caption whose "%p" / "%P" are resolved
    FigureDrawing figure;     // figures only
};

// A section printed on a page.
struct PlacedBand {
    SectionKind kind = SectionKind::Detail;
    QString sectionName;
    int top = 0;
    int height = 0;
    qint64 record = -1;
};

struct ReportPage {
    int number = 1; // from 1
    QList<PlacedBand> bands;
    QList<PlacedItem> items;
};

struct LaidOutReport {
    QString title;
    QString previewCaption;
    PageGeometry page;
    int leftMargin = 0;
    int topMargin = 0;
    int reportWidth = 0;
    int bodyBottom = 0; // lowest twip a band may reach: paper height − bottom margin
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
};

// Lays a layout and its data out on pages: the report header once at the start, the page header at
// the top and the page footer at the bottom of every page, one detail band per record in order and
// never split across pages, the report footer once at the end; "%p" / "%P" resolved. With a group
// field and a group header section, the group header comes before the first record of every group,
// never alone at the foot of a page, and again at the top of a page a group continues on.
LaidOutReport layOutReport(const ReportLayout &layout, const db::RecordSet &data, const PageGeometry &page);

// A data source from field names and rows of text (rows shorter than the fields read as empty).
db::RecordSet textRecordSet(const QStringList &fields, const QList<QStringList> &rows);

} // namespace quorin::reports
