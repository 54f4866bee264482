#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace quorin::ui {

// The client area of the main window, with the program's picture scaled to fill it. The picture is
// drawn off the window's thread (drawing it takes longer than the rest of the window's start); the
// area shows its plain colour until it arrives.
class BackgroundArea : public QMdiArea {
    Q_OBJECT
public:
    explicit BackgroundArea(QWidget *parent = nullptr);

    // The size the shown picture was drawn for (empty until one arrived).
    QSize pictureSize() const { return m_shownFor; }

signals:
    void pictureShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize m_requestedFor;
    QSize m_shownFor;
};

// The picture covering an area of that size, its proportions kept, on the area's colour.
QImage backgroundPicture(const QSize &size);

} // namespace quorin::ui
