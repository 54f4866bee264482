/*
 * Draws the fault types handed over by setTypes as a pie, bar, scatter or Pareto chart, with one
 * button per style. Choosing a style or handing over new types rebuilds the whole chart from the
 * stored lists and caption. The style starts as Bar and is kept across new data. Before any
 * setTypes the chart is built from empty lists.
 */
#include "statistics/ui/FrequencyTab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

FrequencyTab::FrequencyTab(StatisticsContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    auto *picture = new QFrame(this);
    picture->setObjectName(QStringLiteral("Picture2"));
    m_chart = new ChartWidget(QStringLiteral("MSChart1"), picture);
    auto *pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(m_chart);

    using statistics::ChartStyle;
    // Each row pairs a button's object name and caption with the style it selects. The buttons
    // stand in this order above a stretch and the print button.
    const struct {
        const char *name;
        const char *caption;
        ChartStyle style;
    } styles[] = {{"Command4", "饼状图", ChartStyle::Pie},
                  {"Command5", "柱状图", ChartStyle::Bar},
                  {"Command6", "散点图", ChartStyle::Scatter},
                  {"cmd_pareto", "帕累托图", ChartStyle::Pareto}};
    m_buttonColumn = new QVBoxLayout;
    for (const auto &s : styles) {
        QPushButton *b = button(QString::fromLatin1(s.name), QString::fromUtf8(s.caption), this);
        m_buttonColumn->addWidget(b);
        // Copied out so the lambda captures the style by value.
        const ChartStyle style = s.style;
        connect(b, &QPushButton::clicked, this, [this, style] { setStyle(style); });
    }
    m_buttonColumn->addStretch();
    QPushButton *print = button(QStringLiteral("Command2"), QStringLiteral("打印"), this);
    m_buttonColumn->addWidget(print);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture, 1);
    layout->addLayout(m_buttonColumn);

    connect(print, &QPushButton::clicked, this, &FrequencyTab::printChart);
    // Draws once at construction, so the chart holds an empty Bar chart before any period query.
    redraw();
}

const statistics::ChartData &FrequencyTab::chart() const
{
    return m_chart->chart();
}

void FrequencyTab::setTypes(const QList<statistics::TypeCount> &ranked, const QList<statistics::TypeCount> &all,
                            const QString &periodCaption)
{
    m_ranked = ranked;
    m_all = all;
    // m_style is left untouched, so the chosen style stays across queries.
    m_periodCaption = periodCaption;
    redraw();
}

void FrequencyTab::setStyle(statistics::ChartStyle style)
{
    m_style = style;
    redraw();
}

void FrequencyTab::redraw()
{
    // Every redraw rebuilds the whole ChartData from the current style, both lists and the
    // caption.
    m_chart->setChart(statistics::frequencyChartData(m_style, m_ranked, m_all, m_periodCaption));
}

void FrequencyTab::printChart()
{
    // Before any period query there is nothing to print: the period tab's word for it.
    printChartWithChoice(this, m_context, m_chart->chart(), QStringLiteral("没有此段时间的记录！请重新输入。"));
}

} // namespace quorin::ui
