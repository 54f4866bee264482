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
        // Paint and timers only: no click may start another action in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    QString m_previousText;
};

} // namespace

void installBusyWaitIndicator()
{
    static BusyWaitIndicator *indicator = new BusyWaitIndicator;
    db::setBusyWaitObserver([] { indicator->step(); });
}

} // namespace quorin::ui
