#pragma once

#include "statistics/ui/StatisticsUiParts.h"

#include <QWidget>

class QTabWidget;

namespace quorin::ui {

class AnnualTab;
class EquipmentTab;
class FrequencyTab;
class PeriodTab;

// frm故障统计: holds the four statistics tabs and what they share.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frm故障统计";

    enum Tab { PeriodTabIndex = 0, AnnualTabIndex = 1, EquipmentTabIndex = 2, FrequencyTabIndex = 3 };

    explicit StatisticsWindow(QWidget *parent = nullptr);

    PeriodTab *periodTab() const { return m_period; }
    AnnualTab *annualTab() const { return m_annual; }
    EquipmentTab *equipmentTab() const { return m_equipment; }
    FrequencyTab *frequencyTab() const { return m_frequency; }
    QTabWidget *tabs() const { return m_tabs; }

    // For tests and embedding: the connection the tabs read and how prints reach the user.
    StatisticsContext &context() { return m_context; }
    void setPrinterChooser(StatisticsContext::PrinterChooser chooser) { m_context.choosePrinter = std::move(chooser); }
    void setReportPresenter(StatisticsContext::ReportPresenter presenter) { m_context.presentReport = std::move(presenter); }

private:
    StatisticsContext m_context;
    QTabWidget *m_tabs = nullptr;
    PeriodTab *m_period = nullptr;
    AnnualTab *m_annual = nullptr;
    EquipmentTab *m_equipment = nullptr;
    FrequencyTab *m_frequency = nullptr;
};

} // namespace quorin::ui
