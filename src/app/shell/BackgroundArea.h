#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace quorin::ui {

// The client area of the main window, with the program's picture scaled to fill it.
class BackgroundArea : public QMdiArea {
    Q_OBJECT
public:
    explicit BackgroundArea(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize m_renderedFor;
};

} // namespace quorin::ui
