/*
 * Shows one year's monthly fault figures for one shift, as a grid beside a line chart. The year
 * list is rebuilt from the years that hold records. A successful query fills both views and
 * records the year and shift shown. Any later edit of either box clears the display, so the boxes
 * never name figures other than those on screen. Printing runs the query first when nothing is
 * shown.
 */
#include "statistics/ui/AnnualTab.h"

#include "statistics/StatisticsQueries.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

AnnualTab::AnnualTab(StatisticsContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    auto *yearLabel = new QLabel(QStringLiteral("请选择年度："), this);
    yearLabel->setObjectName(QStringLiteral("Label9"));
    m_yearCombo = editableCombo(QStringLiteral("Combo1"), {}, QString(), this);
    m_shiftCombo = editableCombo(QStringLiteral("Combo_bb"), shiftChoices(), QStringLiteral("夜班"), this);
    QPushButton *run = button(QStringLiteral("Command8"), QStringLiteral("确定"), this);
    QPushButton *print = button(QStringLiteral("Command7"), QStringLiteral("打印"), this);
    m_monthGrid = resultGrid(QStringLiteral("hflexgrid1"), this);
    m_monthGrid->setMaximumWidth(330);
    m_chart = new ChartWidget(QStringLiteral("MSChart2"), this);
    // Starts with an empty grid and an empty MonthlyLines chart, so printChart's isEmpty test
    // holds before any query.
    clearDisplay();

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(run);
    m_buttonRow->addWidget(print);
    auto *controls = new QHBoxLayout;
    controls->addWidget(yearLabel);
    controls->addWidget(m_yearCombo);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("班次："), this));
    controls->addWidget(m_shiftCombo);
    controls->addSpacing(12);
    controls->addLayout(m_buttonRow);
    controls->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(m_monthGrid, 1);
    body->addWidget(m_chart, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(body, 1);

    connect(run, &QPushButton::clicked, this, &AnnualTab::runQuery);
    connect(print, &QPushButton::clicked, this, &AnnualTab::printChart);
    for (QComboBox *box : {m_yearCombo, m_shiftCombo}) {
        // Picking an entry from either list queries at once. Typing only clears a stale display
        // through conditionsEdited, and nothing is queried until 确定.
        connect(box, &QComboBox::activated, this, &AnnualTab::runQuery);
        connect(box, &QComboBox::editTextChanged, this, &AnnualTab::conditionsEdited);
    }
    // Runs last because it reads both boxes and ends in conditionsEdited, which compares the shift
    // box as well.
    refillYears();
}

const statistics::ChartData &AnnualTab::chart() const
{
    return m_chart->chart();
}

void AnnualTab::refillYears()
{
    QString message;
    const auto years = statistics::yearsWithRecords(m_context.database(), message);
    const int thisYear = QDate::currentDate().year();
    // When the year query fails its message is dropped, and the choices are built as if no year
    // held records (this year only, as yearChoices gives it).
    const QList<int> found = years ? *years : QList<int>();
    // Read before the box is cleared, so the user's year survives a refill while it is still
    // offered. Otherwise startingYear picks the year.
    const QString kept = m_yearCombo->currentText();
    const QStringList choices = statistics::yearChoices(found, thisYear);
    // Blocks every signal of the box while it is rebuilt, so clear, addItems and setEditText do
    // not each fire conditionsEdited or runQuery. The single check comes explicitly at the end.
    const QSignalBlocker blocker(m_yearCombo);
    m_yearCombo->clear();
    m_yearCombo->addItems(choices);
    const QString start = choices.contains(kept) ? kept : QString::number(statistics::startingYear(found, thisYear));
    // findText gives -1 when start is not among the choices, leaving no item selected. setEditText
    // still puts start in the box.
    m_yearCombo->setCurrentIndex(m_yearCombo->findText(start));
    m_yearCombo->setEditText(start);
    conditionsEdited();
}

void AnnualTab::clearDisplay()
{
    m_monthGrid->bindRecordSet(db::RecordSet());
    m_chart->setChart(statistics::ChartData{QString(), statistics::ChartStyle::MonthlyLines, {}, {}});
    // With the shown year empty, conditionsEdited does nothing until the next successful query.
    m_shownYear.clear();
    m_shownShift.clear();
}

void AnnualTab::conditionsEdited()
{
    // The box never names a year (or shift) whose figures are not the ones displayed.
    if (!m_shownYear.isEmpty() && (m_yearCombo->currentText() != m_shownYear || m_shiftCombo->currentText() != m_shownShift))
        clearDisplay();
}

// There are three outcomes. A failed query (no value) and an empty year both clear the display and
// show a message. Only rows fill the grid and chart and set the shown year and shift.
void AnnualTab::runQuery()
{
    const QString year = m_yearCombo->currentText();
    const QString shift = m_shiftCombo->currentText();
    QString message;
    const auto figures = statistics::monthlyFigures(m_context.database(), year, shift, message);
    if (!figures) {
        clearDisplay();
        dialogs().message(this, message);
        return;
    }
    if (figures->isEmpty()) {
        clearDisplay();
        dialogs().message(this, statistics::noAnnualRecordsMessage(year));
        return;
    }
    m_monthGrid->bindRecordSet(*figures);
    // Sets the grid's three column headings, separated by |.
    m_monthGrid->setFormatString(QStringLiteral("月份|累计故障时间|累计故障次数"));
    m_monthGrid->redraw();
    m_chart->setChart(statistics::annualChartData(year, shift, *figures));
    // Set after the chart is filled, so the display and the remembered conditions change together.
    m_shownYear = year;
    m_shownShift = shift;
}

void AnnualTab::printChart()
{
    // Nothing shown yet: the year in the box is run first, so 打印 prints its figures or says
    // there are none (never a blank page).
    if (m_chart->chart().isEmpty()) {
        // runQuery may only show a message and leave the chart empty. In that case nothing is
        // printed.
        runQuery();
        if (m_chart->chart().isEmpty())
            return;
    }
    // By here the box names the shown year, because any edit of it would have cleared the chart.
    printChartWithChoice(this, m_context, m_chart->chart(), statistics::noAnnualRecordsMessage(m_yearCombo->currentText()));
}

} // namespace quorin::ui
