#include "reports/ReportPainter.h"

#include "db/WholeFile.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

namespace quorin::reports {

namespace {

const QString kSongTi = QStringLiteral("宋体");
const QString kHeiTi = QStringLiteral("黑体");

// Substitutes where the Windows families are missing. AR PL UMing (a Ming, i.e. Song, face) and
// WenQuanYi Zen Hei come first: the Noto CJK faces share glyphs between ideographs and the Kangxi
// radicals, so a PDF made with them gives 至 as ⾄ and 长 as ⻓ when its text is copied or searched.
QStringList candidatesFor(const QString &family)
{
    if (family == kSongTi) {
        return {kSongTi, QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
                QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")};
    }
    if (family == kHeiTi) {
        return {kHeiTi, QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                QStringLiteral("Source Han Sans SC"), QStringLiteral("Noto Serif CJK SC")};
    }
    return {family, QStringLiteral("Noto Sans CJK SC")};
}

bool isOriginalCjkFamily(const QString &family)
{
    return family == kSongTi || family == kHeiTi || family == QLatin1String("SimSun") ||
           family == QLatin1String("NSimSun") || family == QLatin1String("SimHei");
}

Qt::Alignment qtAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

qreal advance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString installedFamily(const QString &requestedFamily)
{
    static QHash<QString, QString> cache;
    const auto found = cache.constFind(requestedFamily);
    if (found != cache.constEnd())
        return *found;
    QString chosen = requestedFamily;
    const QStringList candidates = candidatesFor(requestedFamily);
    for (const QString &candidate : candidates) {
        if (QFontDatabase::hasFamily(candidate)) {
            chosen = candidate;
            break;
        }
    }
    cache.insert(requestedFamily, chosen);
    return chosen;
}

QFont toQFont(const ReportFont &requested, int pixelSizeTwips)
{
    const QString family = installedFamily(requested.family);
    QFont font(family);
    font.setFamilies({family, QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSizeTwips > 0 ? pixelSizeTwips : int(std::lround(requested.pointSize * kTwipsPerPoint)));
    // 黑体 is a heavy face; the regular weight of its substitutes is much lighter.
    const bool heavy = requested.bold || (requested.family == kHeiTi && !isOriginalCjkFamily(family));
    font.setWeight(heavy ? QFont::Bold : QFont::Normal);
    // Same metrics on every device, so that what fits when measured fits when printed.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

FittedText fitText(const QString &text, const ReportFont &requested, int boxWidthTwips)
{
    QFont font = toQFont(requested);
    if (text.isEmpty() || advance(font, text) <= boxWidthTwips)
        return {font, false};
    int size = font.pixelSize();
    // Metrics do not scale exactly linearly, so start from the proportional guess and step down.
    size = std::min(size - 1, int(std::floor(size * boxWidthTwips / advance(font, text))));
    while (size >= kMinimumTextTwips) {
        font.setPixelSize(size);
        if (advance(font, text) <= boxWidthTwips)
            return {font, false};
        --size;
    }
    font.setPixelSize(kMinimumTextTwips);
    return {font, true};
}

void beginTwips(QPainter &painter, double dotsPerInch)
{
    const qreal scale = dotsPerInch / kTwipsPerInch;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

void paintPage(QPainter &painter, const LaidOutReport &report, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    painter.save();
    painter.setPen(Qt::black);
    for (const PlacedItem &item : report.pages[pageIndex].items) {
        if (item.kind == ControlKind::Line) {
            // A rule is a filled strip half a point high, not a stroked line: the print preview's
            // recording of the first page drops wide pens, and a strip looks the same everywhere.
            painter.fillRect(QRectF(item.left, item.top - 5, item.width, 10), Qt::black);
            continue;
        }
        if (item.kind == ControlKind::Figure) {
            if (item.figure && item.width > 0 && item.height > 0) {
                // Figures draw in 96 dpi pixels: 15 twips each.
                constexpr double kTwipsPerPixel = double(kTwipsPerInch) / 96;
                painter.save();
                painter.translate(item.left, item.top);
                painter.scale(kTwipsPerPixel, kTwipsPerPixel);
                item.figure(painter, QSizeF(item.width / kTwipsPerPixel, item.height / kTwipsPerPixel));
                painter.restore();
            }
            continue;
        }
        if (item.text.isEmpty())
            continue;
        const FittedText fitted = fitText(item.text, item.font, item.width);
        painter.setFont(fitted.font);
        int flags = int(qtAlignment(item.alignment)) | Qt::AlignVCenter;
        flags |= fitted.wrapped ? Qt::TextWrapAnywhere : Qt::TextSingleLine;
        // drawText does not clip to the rectangle, so a wrapped text taller than its box still shows whole.
        painter.drawText(QRectF(item.left, item.top, item.width, item.height), flags, item.text);
    }
    painter.restore();
}

bool printReport(const LaidOutReport &report, QPrinter &printer, QString *error)
{
    if (printer.docName().isEmpty())
        printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("无法开始打印"));
        return false;
    }
    // Without full-page mode the painter's origin is the printable area's corner, not the paper's.
    if (!printer.fullPage())
        painter.translate(-printer.pageRect(QPrinter::DevicePixel).topLeft());
    beginTwips(painter, printer.resolution());
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            setError(error, QStringLiteral("无法开始新的一页"));
            return false;
        }
        paintPage(painter, report, i);
    }
    if (!painter.end()) {
        setError(error, QStringLiteral("打印未完成"));
        return false;
    }
    return true;
}

bool writeReportPdf(const LaidOutReport &report, const QString &path, QString *error)
{
    db::WholeFile file(path);
    if (!file.open()) {
        setError(error, QStringLiteral("无法写入文件 %1: %2").arg(path, file.failureReason()));
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Quorin"));
        writer.setResolution(kTwipsPerInch);
        writer.setPageSize(QPageSize(QSizeF(report.page.width, report.page.height) / kTwipsPerInch, QPageSize::Inch,
                                     QString(), QPageSize::FuzzyMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            setError(error, QStringLiteral("无法写入文件 %1").arg(path));
            file.cancel();
            return false;
        }
        beginTwips(painter, writer.resolution());
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, report, i);
        }
        painter.end();
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("无法写入文件 %1: %2").arg(path, file.failureReason()));
        return false;
    }
    return true;
}

bool writeReportPdf(const ReportLayout &layout, const db::RecordSet &data, const QString &path, QString *error,
                    const PageGeometry &page)
{
    ReportLayout started = layout;
    initializeReport(started, page.width);
    return writeReportPdf(layOutReport(started, data, page), path, error);
}

QImage renderPage(const LaidOutReport &report, int pageIndex, double dotsPerInch)
{
    const double scale = dotsPerInch / kTwipsPerInch;
    QImage image(QSize(int(std::ceil(report.page.width * scale)), int(std::ceil(report.page.height * scale))),
                 QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    beginTwips(painter, dotsPerInch);
    paintPage(painter, report, pageIndex);
    return image;
}

} // namespace quorin::reports
