#include "app/shell/BackgroundArea.h"

#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>

namespace quorin::ui {

BackgroundArea::BackgroundArea(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MDIForm1_client"));
}

void BackgroundArea::resizeEvent(QResizeEvent *event)
{
    QMdiArea::resizeEvent(event);
    const QSize size = viewport()->size();
    if (size.isEmpty() || size == m_renderedFor)
        return;
    m_renderedFor = size;
    // Cover the area keeping the picture's proportions; rendered once per size, not per paint.
    QImageReader reader(QStringLiteral(":/quorin/background.svg"));
    const QSize natural = reader.size().isValid() ? reader.size() : QSize(1600, 1000);
    const QSize scaled = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(scaled);
    const QImage picture = reader.read();
    QPixmap canvas(size);
    canvas.fill(QColor(0xee, 0xf3, 0xf8));
    QPainter painter(&canvas);
    painter.drawImage(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), picture);
    painter.end();
    setBackground(canvas);
}

} // namespace quorin::ui
