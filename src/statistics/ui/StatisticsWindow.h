#pragma once

#include "db/RecordSet.h"
#include "reports/ReportLayout.h"
#include "statistics/StatisticsQueries.h"

#include <QWidget>

#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace quorin::ui {

class Grid;

// frm故障统计: the period query with the fault-type ranking, the annual month-by-month figures,
// the equipment rankings and one equipment's history, the frequency chart, and their prints.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    enum class ChartStyle { Pie, Bar, Scatter };

    // Chooses and sets up the printer of a chart print; false when the user cancels.
    using PrinterChooser = std::function<bool(QPrinter &)>;
    // Shows a ranking report (the preview by default).
    using ReportPresenter = std::function<void(const reports::ReportLayout &, const db::RecordSet &)>;

    struct ReportJob {
        reports::ReportLayout layout;
        db::RecordSet data;
    };

    explicit StatisticsWindow(QWidget *parent = nullptr);

    // Stripes the grid's data rows.
    void changecor(Grid &grid);

    void runPeriodQuery();          // 确定 on the first tab
    void runAnnualStatistics();     // 确定 on the annual tab
    void runEquipmentRanking();     // entering the equipment tab
    void refillEquipmentList();     // the equipment box taking the focus
    void showEquipmentHistory();    // 确定 of the history
    void setFrequencyChartStyle(ChartStyle style);
    void printFaultTypeRanking();   // 打印 on the first tab
    void printEquipmentRanking();   // 打印排名
    void printFrequencyChart();     // 打印 on the frequency tab
    void printAnnualChart();        // 打印 on the annual tab

    // The reports as they would be shown now: layouts filled from the kept results and the controls.
    ReportJob faultTypeRankingReport() const;
    ReportJob equipmentRankingReport() const;

    QChart *frequencyChart() const;
    QChart *annualChart() const;
    ChartStyle frequencyChartStyle() const { return m_style; }

    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
    void setReportPresenter(ReportPresenter presenter) { m_presentReport = std::move(presenter); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makePeriodTab();
    QWidget *makeAnnualTab();
    QWidget *makeEquipmentTab();
    QWidget *makeFrequencyTab();
    statistics::PeriodFilter periodFilter() const;
    void setPrintButtonsEnabled(bool enabled);
    void drawFrequencyChart();
    void drawAnnualChart(const db::RecordSet &figures, const QString &title);
    void printChart(QChartView *view);

    QTabWidget *m_tabs = nullptr;
    // First tab
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QComboBox *m_shift = nullptr;
    QLineEdit *m_rankedCount = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_printRanking = nullptr;
    Grid *m_records = nullptr;
    Grid *m_typeRankGrid = nullptr;
    QLabel *m_recordCount = nullptr;
    QLineEdit *m_totalHours = nullptr;
    QLineEdit *m_totalCount = nullptr;
    QProgressBar *m_progress = nullptr;
    // Annual tab
    QComboBox *m_year = nullptr;
    QComboBox *m_annualShift = nullptr;
    Grid *m_monthGrid = nullptr;
    QChartView *m_annualChart = nullptr;
    // Equipment tab
    Grid *m_rankByCount = nullptr;
    Grid *m_rankByHours = nullptr;
    QLabel *m_periodStart = nullptr;
    QLabel *m_periodEnd = nullptr;
    QPushButton *m_printEquipment = nullptr;
    QComboBox *m_equipment = nullptr;
    Grid *m_history = nullptr;
    // Frequency tab
    QChartView *m_frequencyChart = nullptr;

    // Kept for the reports: the period's record count and totals, the rankings.
    qint64 m_periodRecordCount = 0;
    statistics::PeriodTotals m_totals;
    db::RecordSet m_typeRank;
    db::RecordSet m_equipmentRank;
    db::RecordSet m_chartRank; // the last ranking that had rows: what the frequency chart draws
    ChartStyle m_style = ChartStyle::Bar;

    PrinterChooser m_choosePrinter;
    ReportPresenter m_presentReport;
};

} // namespace quorin::ui
