/*
 * Builds the statistics window: one context shared by four tabs, the tabs inside a scroll area,
 * and the links between tabs. The context fetches the application database, asks for a printer
 * through a print dialog on this window, and shows reports in a preview. Switching tabs makes the
 * equipment tab rerun its ranking and the annual tab refill its years. The period tab's
 * typesChanged signal feeds the frequency tab.
 */
#include "statistics/ui/StatisticsWindow.h"

#include "db/DataStore.h"
#include "reports/ui/ReportPreview.h"
#include "statistics/ui/AnnualTab.h"
#include "statistics/ui/EquipmentTab.h"
#include "statistics/ui/FrequencyTab.h"
#include "statistics/ui/PeriodTab.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorin::ui {

StatisticsWindow::StatisticsWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("故障统计"));

    // A function, not a stored connection, so each caller gets the connection at the moment it
    // asks.
    m_context.database = [] { return db::applicationDatabase(); };
    // The dialog is modal over this window. Only OK counts as chosen; Cancel returns false and
    // nothing is printed.
    m_context.choosePrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    m_context.presentReport = [this](const reports::ReportLayout &layout, const db::RecordSet &data) {
        reports::showReportPreview(layout, data, this);
    };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_period = new PeriodTab(m_context);
    m_annual = new AnnualTab(m_context);
    // The dates are read from the period tab on each call, so the equipment ranking always uses
    // the period currently entered there.
    m_equipment = new EquipmentTab(m_context, [this] { return std::pair{m_period->startDate(), m_period->endDate()}; });
    m_frequency = new FrequencyTab(m_context);
    m_tabs->addTab(m_period, QStringLiteral("故障统计表"));
    m_tabs->addTab(m_annual, QStringLiteral("年度故障曲线"));
    m_tabs->addTab(m_equipment, QStringLiteral("单机台故障统计"));
    m_tabs->addTab(m_frequency, QStringLiteral("故障频度表"));
    // The tab-change handler is connected only after this line, so opening on the period tab
    // triggers neither a ranking nor a year refill.
    m_tabs->setCurrentIndex(PeriodTabIndex);
    // On a small screen (1024×768) the tabs scroll inside the window; the window never reaches
    // past the main window's edge.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("statisticsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The tabs grow with the window and scroll only once the window is smaller than their minimum
    // size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_tabs);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == EquipmentTabIndex)
            m_equipment->runRanking();
        else if (index == AnnualTabIndex)
            m_annual->refillYears();
    });
    connect(m_period, &PeriodTab::typesChanged, this,
            [this] { m_frequency->setTypes(m_period->rankedTypes(), m_period->shownTypes(), m_period->shownPeriodCaption()); });
    resize(1100, 700);
}

} // namespace quorin::ui
