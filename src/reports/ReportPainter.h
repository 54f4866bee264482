#pragma once

#include "db/RecordSet.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace quorin::reports {

// The installed family that stands in for a requested one: 宋体 and 黑体 themselves when installed,
// else a CJK substitute (Noto Serif CJK SC for 宋体, Noto Sans CJK SC for 黑体), so Chinese never
// prints as empty boxes. Needs a QGuiApplication.
QString installedFamily(const QString &requestedFamily);

// The font of a layout, sized in twips (pixel size in the painter's twip coordinates).
QFont toQFont(const ReportFont &requested, int pixelSizeTwips = 0);

// Smallest size text is shrunk to (5 pt); below it the text wraps instead.
inline constexpr int kMinimumTextTwips = 100;

// How a text is set in its box. Text is never cut: a text wider than its box is set in a smaller
// font until it fits the width; if it does not fit even at kMinimumTextTwips it wraps onto more lines
// at that size (and may then reach beyond the box's height).
struct FittedText {
    QFont font;
    bool wrapped = false;
};
FittedText fitText(const QString &text, const ReportFont &requested, int boxWidthTwips);

// Draws one laid-out page. The painter's coordinates must be twips with 0,0 at the paper's corner
// (see beginTwips).
void paintPage(QPainter &painter, const LaidOutReport &report, int pageIndex);

// Makes the painter draw in twips on a device of that resolution.
void beginTwips(QPainter &painter, double dotsPerInch);

// Every page on a printer (also a preview's printer or a PDF-format QPrinter).
bool printReport(const LaidOutReport &report, QPrinter &printer, QString *error = nullptr);

// Every page into a PDF file on paper of the laid-out size. The file is replaced only when the
// whole document was written.
bool writeReportPdf(const LaidOutReport &report, const QString &path, QString *error = nullptr);

// Starts the layout for that paper (its width refit, if it refits), lays out the data and writes
// the PDF. The default paper is the default printer's, A4 when there is none.
bool writeReportPdf(const ReportLayout &layout, const db::RecordSet &data, const QString &path,
                    QString *error = nullptr, const PageGeometry &page = defaultPrinterPageGeometry());

// One page as a white image at that resolution.
QImage renderPage(const LaidOutReport &report, int pageIndex, double dotsPerInch = 96);

} // namespace quorin::reports
