#pragma once

#include "statistics/StatisticsQueries.h"
#include "statistics/StatisticsReports.h"
#include "statistics/ui/StatisticsUiParts.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QAction;
class QVBoxLayout;

namespace quorin::ui {

class Grid;

// 单机台故障统计: the equipment of a period ranked by count and by hours, and one equipment's history.
class EquipmentTab : public QWidget {
    Q_OBJECT
public:
    // period: the dates to rank, read when the tab is entered.
    using PeriodSource = std::function<std::pair<QDate, QDate>()>;
    EquipmentTab(StatisticsContext &context, PeriodSource period, QWidget *parent = nullptr);

    void runRanking();          // entering the tab
    void refillEquipmentList(); // the equipment box taking the focus
    void showHistory();         // 确定 of the history
    void printRanking();        // 打印排名
    void exportRanking(bool byHours); // a ranking grid's 输出至Excel

    // arp_单机台排名 for the shown ranking.
    statistics::StatisticsReport rankingReport() const;
    // Where another tool's button goes, under 打印排名.
    QVBoxLayout *buttonColumn() const { return m_buttonColumn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StatisticsContext &m_context;
    PeriodSource m_period;
    Grid *m_byCountGrid = nullptr;
    Grid *m_byHoursGrid = nullptr;
    QLabel *m_periodStartLabel = nullptr;
    QLabel *m_periodEndLabel = nullptr;
    QPushButton *m_printButton = nullptr;
    QVBoxLayout *m_buttonColumn = nullptr;
    QComboBox *m_equipmentCombo = nullptr;
    Grid *m_historyGrid = nullptr;
    QAction *m_exportByCount = nullptr;
    QAction *m_exportByHours = nullptr;

    QDate m_shownStart;
    QDate m_shownEnd;
    statistics::EquipmentRanking m_ranking;
};

} // namespace quorin::ui
