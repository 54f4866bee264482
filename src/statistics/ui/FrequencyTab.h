#pragma once

#include "statistics/ui/StatisticsUiParts.h"

#include <QWidget>

class QVBoxLayout;

namespace quorin::ui {

// 故障频度表: the ranked fault types of the last period query as a pie, bar, scatter or Pareto chart.
class FrequencyTab : public QWidget {
    Q_OBJECT
public:
    FrequencyTab(StatisticsContext &context, QWidget *parent = nullptr);

    // ranked: the ranked table's types; all: every type of the period (the Pareto chart's shares).
    // periodCaption: the period and shift the figures are of, named on the chart.
    void setTypes(const QList<statistics::TypeCount> &ranked, const QList<statistics::TypeCount> &all,
                  const QString &periodCaption);
    void setStyle(statistics::ChartStyle style);
    statistics::ChartStyle style() const { return m_style; }
    void printChart(); // 打印

    const statistics::ChartData &chart() const;
    QVBoxLayout *buttonColumn() const { return m_buttonColumn; }

private:
    void redraw();

    StatisticsContext &m_context;
    ChartWidget *m_chart = nullptr;
    QVBoxLayout *m_buttonColumn = nullptr;
    statistics::ChartStyle m_style = statistics::ChartStyle::Bar;
    QList<statistics::TypeCount> m_ranked;
    QList<statistics::TypeCount> m_all;
    QString m_periodCaption;
};

} // namespace quorin::ui
