#include "widgets/BusyWaitIndicator.h"

#include "widgets/ProgressPanel.h"

#include "db/BusyWait.h"

#include <QApplication>
#include <QTimer>

namespace quorin::ui {

namespace {

class BusyWaitIndicator : public QObject {
public:
    BusyWaitIndicator()
    {
        // The wait is over when no step came for a while; the steps come every few dozen ms.
        m_end.setSingleShot(true);
        m_end.setInterval(150);
        connect(&m_end, &QTimer::timeout, this, [this] { finish(); });
    }

    void step()
    {
        if (!m_shown) {
            m_shown = true;
            m_previousText = ProgressPanel::instance().text();
            QApplication::setOverrideCursor(Qt::BusyCursor);
            ProgressPanel::instance().setText(QString::fromUtf8(kBusyWaitText));
        }
        m_end.start();
        if (m_painting)
            return;
        m_painting = true;
        // Painting only. A click, a timer or a queued call could run a statement on the connection
        // that is waiting, which SQLite forbids inside its busy handler: they all come after the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        m_painting = false;
    }

private:
    void finish()
    {
        if (!m_shown)
            return;
        m_shown = false;
        QApplication::restoreOverrideCursor();
        ProgressPanel::instance().setText(m_previousText);
    }

    QTimer m_end;
    bool m_shown = false;
    bool m_painting = false;
    QString m_previousText;
};

} // namespace

void installBusyWaitIndicator()
{
    static BusyWaitIndicator *indicator = new BusyWaitIndicator;
    db::setBusyWaitObserver([] { indicator->step(); });
}

} // namespace quorin::ui
