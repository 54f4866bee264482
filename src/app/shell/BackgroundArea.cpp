/*
 * A client area that shows a plain colour and, on each resize, has a picture scaled to the new
 * size drawn off the window's thread. m_requestedFor holds the latest size asked for; a finished
 * picture is shown only if it still matches that size, and m_shownFor records the size last shown.
 */
#include "app/shell/BackgroundArea.h"

#include "widgets/BackgroundTask.h"

#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>

namespace quorin::ui {

namespace {
const QColor kAreaColour(0xee, 0xf3, 0xf8);
}

QImage backgroundPicture(const QSize &size)
{
    // Cover the area keeping the picture's proportions; drawn once per size, not per paint.
    QImageReader reader(QStringLiteral(":/quorin/background.svg"));
    // If the SVG reports no size, 1600×1000 is assumed.
    const QSize natural = reader.size().isValid() ? reader.size() : QSize(1600, 1000);
    // The picture is scaled to cover the area, so it gets cropped: for 1600×1000 into 800×800 the
    // result is 1280×800, drawn at x = (800−1280)/2 = −240, losing 240 pixels on each side.
    const QSize scaled = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(scaled);
    const QImage picture = reader.read();
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(kAreaColour);
    QPainter painter(&canvas);
    painter.drawImage(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), picture);
    painter.end();
    return canvas;
}

BackgroundArea::BackgroundArea(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MDIForm1_client"));
    setBackground(kAreaColour);
}

void BackgroundArea::resizeEvent(QResizeEvent *event)
{
    QMdiArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // An empty viewport or a repeated size starts no new drawing.
    if (size.isEmpty() || size == m_requestedFor)
        return;
    m_requestedFor = size;
    runInBackground(
        this,
        [size] {
            yieldToTheWindow();
            return backgroundPicture(size);
        },
        [this, size](const QImage &picture) {
            // A result for a size that has since been replaced is dropped.
            if (size != m_requestedFor)
                return; // the area changed size meanwhile; the later picture follows
            setBackground(QPixmap::fromImage(picture));
            m_shownFor = size;
            emit pictureShown();
        });
}

} // namespace quorin::ui
