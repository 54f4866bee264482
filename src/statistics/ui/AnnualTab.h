#pragma once

#include "statistics/ui/StatisticsUiParts.h"

#include <QWidget>

class QComboBox;
class QHBoxLayout;

namespace quorin::ui {

class Grid;

// 年度故障曲线: the twelve months of a year for one shift or all, as a table and a line chart.
class AnnualTab : public QWidget {
    Q_OBJECT
public:
    AnnualTab(StatisticsContext &context, QWidget *parent = nullptr);

    void refillYears();  // the years that hold records and this year; keeps the choice when it is still there
    void runQuery();     // 确定, or a year or shift picked from its list
    void printChart();   // 打印 (the year in the box is run first when nothing is shown)

    const statistics::ChartData &chart() const;
    QHBoxLayout *buttonRow() const { return m_buttonRow; }

private:
    void clearDisplay();
    void conditionsEdited();

    StatisticsContext &m_context;
    QComboBox *m_yearCombo = nullptr;
    QComboBox *m_shiftCombo = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    Grid *m_monthGrid = nullptr;
    ChartWidget *m_chart = nullptr;
    // The year and shift whose figures are displayed; empty when none are.
    QString m_shownYear;
    QString m_shownShift;
};

} // namespace quorin::ui
