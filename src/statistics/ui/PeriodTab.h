#pragma once

#include "statistics/StatisticsQueries.h"
#include "statistics/StatisticsReports.h"
#include "statistics/ui/StatisticsUiParts.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorin::ui {

class Grid;

// 故障统计表: the records of a period and shift, their totals and the ranked fault types.
class PeriodTab : public QWidget {
    Q_OBJECT
public:
    PeriodTab(StatisticsContext &context, QWidget *parent = nullptr);

    void runQuery();        // 确定
    void printRanking();    // 打印
    void exportRecords();   // 输出至Excel: the shown period's records, streamed from the data file
    void exportRanking();   // the ranking grid's 输出至Excel

    // arp_故障频率 for the shown result: the period and shift of the last query, not the controls' values.
    statistics::StatisticsReport rankingReport() const;

    // The period the pickers show now (the equipment tab ranks it).
    QDate startDate() const;
    QDate endDate() const;
    // Every fault type of the last query's period in rank order (the frequency chart's data).
    const QList<statistics::TypeCount> &shownTypes() const { return m_types; }
    // The ranked table's types (the first N, ties kept), as the grid shows them.
    QList<statistics::TypeCount> rankedTypes() const { return m_types.mid(0, m_rankedTable.recordCount()); }
    // The period and shift of the figures shown ("…至…　班次：…").
    QString shownPeriodCaption() const;
    // Where another tool's button goes, beside 打印.
    QHBoxLayout *buttonRow() const { return m_buttonRow; }

signals:
    void typesChanged();

private:
    void clearResults();
    void setExportsEnabled(bool enabled);

    StatisticsContext &m_context;
    QDateEdit *m_startDatePicker = nullptr;
    QDateEdit *m_endDatePicker = nullptr;
    QComboBox *m_shiftCombo = nullptr;
    QLineEdit *m_rankedCountBox = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QAction *m_exportRecords = nullptr;
    QAction *m_exportRanking = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    Grid *m_recordGrid = nullptr;
    Grid *m_rankingGrid = nullptr;
    QLabel *m_recordCountLabel = nullptr;
    QLineEdit *m_totalHoursBox = nullptr;
    QLineEdit *m_totalCountBox = nullptr;
    QProgressBar *m_progressBar = nullptr;

    // The shown result: what the report prints.
    statistics::PeriodFilter m_shownFilter;
    QString m_shownRankedCountText;
    statistics::PeriodTotals m_totals;
    db::RecordSet m_rankedTable;
    QList<statistics::TypeCount> m_types;
};

} // namespace quorin::ui
