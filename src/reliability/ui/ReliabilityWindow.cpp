/*
 * Runs the reliability analysis from the window's inputs and shows one row per fault type in a
 * sortable grid, with the chosen row's Weibull probability plot and reliability curve below it.
 * runAnalysis checks the request and runs the analysis on the application database while the
 * inputs are disabled. It then keeps the rows, the request and the run's information, so printing
 * and export describe the same run. The chosen row is remembered by its number rather than its
 * grid position, so sorting moves the highlight with it. While a run is going, sorting, choosing,
 * starting another run and closing are refused.
 */
#include "reliability/ui/ReliabilityWindow.h"

#include "analysis/ui/AnalysisInputs.h"
#include "analysis/ui/CycleInputFrames.h"
#include "db/CsvWriter.h"
#include "db/DataStore.h"
#include "db/TextHelpers.h"
#include "reliability/ReliabilityCharts.h"
#include "reliability/ReliabilityReport.h"
#include "reliability/ReliabilityTable.h"
#include "reliability/ui/ReliabilityPlotWidget.h"
#include "reports/CycleReport.h"
#include "reports/ui/ReportPreview.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/ExportFile.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorin::ui {

ReliabilityWindow::ReliabilityWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("可靠性分析"));

    // 1. Parameters: the cycle analysis's, plus the cost ratio; 2. equipment, 3. fault types
    m_inputs = std::make_unique<CycleInputFrames>(
        this, CycleInputFrames::Hints{QStringLiteral("间隔短于此天数的记录算作同一次故障的重复登记。"),
                                      QStringLiteral("当前执行的设备保养周期"), false});
    // The cost ratio box starts with the request's default text and sits in the parameter frame as
    // an extra row after the cycle parameters.
    m_costRatio = numberBox(QString::fromUtf8(kCostRatioBox),
                            QString::fromLatin1(reliability::ReliabilityRequest::kDefaultCostRatioText),
                            m_inputs->parameterFrame());
    m_inputs->addParameterRow(QStringLiteral("费用比(故障/预防)："),
                              QStringLiteral("一次故障修理的全部损失是一次预防维修费用的几倍"), m_costRatio);
    m_byModel = new QCheckBox(QStringLiteral("按型号分组"), m_inputs->parameterFrame());
    m_byModel->setObjectName(QString::fromUtf8(kByModelBox));
    m_byModel->setToolTip(QStringLiteral("同一故障类型按设备型号各出一行；该型号未发生此故障的设备计为删失"));
    m_inputs->addParameterCheckBox(m_byModel);

    // 4. Output
    auto *output = new QGroupBox(QStringLiteral("4.输出设置"), this);
    output->setObjectName(QStringLiteral("Frame4"));
    m_export = new QPushButton(QStringLiteral("输出至Excel"), output);
    m_export->setObjectName(QString::fromUtf8(kExportButton));
    m_ok = new QPushButton(QStringLiteral("确定"), output);
    m_ok->setObjectName(QString::fromUtf8(kRunButton));
    m_ok->setDefault(true);
    m_print = new QPushButton(QStringLiteral("打印"), output);
    m_print->setObjectName(QString::fromUtf8(kPrintButton));
    m_exit = new QPushButton(QStringLiteral("退出"), output);
    m_exit->setObjectName(QString::fromUtf8(kExitButton));
    auto *hint = new QLabel(QStringLiteral("单击列标题排序；单击一行查看其威布尔概率图与可靠度曲线。"), output);
    hint->setWordWrap(true);
    auto *outputLayout = new QVBoxLayout(output);
    outputLayout->addWidget(hint);
    outputLayout->addStretch(1);
    outputLayout->addWidget(m_export, 0, Qt::AlignHCenter);
    outputLayout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_print);
    buttons->addWidget(m_exit);
    outputLayout->addLayout(buttons);

    m_progress = runProgressBar(kProgressBar, this);

    m_result = new Grid(this);
    m_result->setObjectName(QString::fromUtf8(kResultGrid));
    m_result->setFixedFirstColumn(true);
    m_result->setStriped(true);
    m_result->setSelectWholeRows(true);
    m_weibullPlot = new ReliabilityPlotWidget(ReliabilityPlotWidget::Kind::WeibullProbability,
                                              QString::fromUtf8(kWeibullPlot), this);
    m_curve = new ReliabilityPlotWidget(ReliabilityPlotWidget::Kind::ReliabilityCurve, QString::fromUtf8(kReliabilityCurve), this);

    auto *plots = new QSplitter(Qt::Horizontal, this);
    plots->addWidget(m_weibullPlot);
    plots->addWidget(m_curve);
    auto *results = new QSplitter(Qt::Vertical, this);
    results->addWidget(m_result);
    results->addWidget(plots);
    results->setStretchFactor(0, 1);
    results->setStretchFactor(1, 1);

    auto *frames = new QHBoxLayout;
    frames->addWidget(m_inputs->parameterFrame(), 3);
    frames->addWidget(m_inputs->equipmentFrame(), 4);
    frames->addWidget(m_inputs->faultTypeFrame(), 5);
    frames->addWidget(output, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames, 2);
    layout->addWidget(m_progress);
    layout->addWidget(results, 5);
    // These four frames are what setRunning disables during a run.
    m_frames = {m_inputs->parameterFrame(), m_inputs->equipmentFrame(), m_inputs->faultTypeFrame(), output};

    connect(m_ok, &QPushButton::clicked, this, &ReliabilityWindow::runAnalysis);
    connect(m_print, &QPushButton::clicked, this, &ReliabilityWindow::printResult);
    connect(m_export, &QPushButton::clicked, this, &ReliabilityWindow::exportResult);
    connect(m_exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    connect(m_result->horizontalHeader(), &QHeaderView::sectionClicked, this, &ReliabilityWindow::sortByColumn);
    connect(m_result, &Grid::cellClicked, this, [this](int row, int) { chooseRow(row); });

    // The grid is laid out for one data row, so the headings show before any run.
    layOutResultTable(1);
    resize(1200, 820);
}

void ReliabilityWindow::layOutResultTable(int dataRows)
{
    layOutResultGrid(m_result, reliability::reliabilityGridHeadings(), reliability::kReliabilityColumnWidthsTwips, dataRows);
    const QStringList tips = reliability::reliabilityGridHeadingTips();
    for (int c = 0; c < tips.size(); ++c)
        m_result->setHeadingToolTip(c, tips[c]);
}

void ReliabilityWindow::showRows()
{
    QList<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const reliability::ReliabilityRow &row : m_rows)
        cells << reliability::reliabilityGridCells(row);
    showResultCells(m_result, cells);
    highlightChosenRow();
}

int ReliabilityWindow::chosenGridRow() const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Grid row 0 holds the headings, so a row's grid position is its index plus 1; 0 means the
        // chosen fault type is not among the rows.
        if (m_rows[i].number == m_chosenNumber)
            return int(i) + 1;
    }
    return 0;
}

void ReliabilityWindow::highlightChosenRow()
{
    // The highlight stays on the chosen fault type wherever sorting puts it.
    const int gridRow = chosenGridRow();
    if (gridRow > 0)
        m_result->setCurrentCell(gridRow, 0);
    else
        m_result->clearSelection();
}

void ReliabilityWindow::sortByColumn(int column)
{
    if (m_running || m_rows.isEmpty())
        return;
    // Clicking the sorted column again flips the direction, and any other column starts ascending.
    // After a run the state is column 0 ascending, so a first click on column 0 sorts it
    // descending.
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    reliability::sortReliabilityRows(m_rows, column,
                                     m_sortDescending ? analysis::SortDirection::Descending
                                                      : analysis::SortDirection::Ascending);
    showRows();
}

const reliability::ReliabilityRow *ReliabilityWindow::chosenRow() const
{
    for (const reliability::ReliabilityRow &row : m_rows) {
        if (row.number == m_chosenNumber)
            return &row;
    }
    return nullptr;
}

void ReliabilityWindow::chooseRow(int gridRow)
{
    // Grid rows start at 1 below the headings, so a click on the heading row or past the last row
    // is ignored.
    if (m_running || gridRow < 1 || gridRow > m_rows.size())
        return;
    const reliability::ReliabilityRow &row = m_rows[gridRow - 1];
    m_chosenNumber = row.number;
    // Both plots get the same data, built from the row, so they show the same fault type.
    const reliability::ReliabilityPlotData data = reliability::plotDataOf(row);
    m_weibullPlot->setData(data);
    m_curve->setData(data);
    highlightChosenRow();
}

void ReliabilityWindow::setRunning(bool running)
{
    m_running = running;
    for (QGroupBox *frame : m_frames)
        frame->setEnabled(!running);
    m_result->setEnabled(!running);
    m_progress->setVisible(running);
    // The override cursor is pushed on each true and popped on each false, so calls must come in
    // pairs, as runAnalysis makes them.
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ReliabilityWindow::runAnalysis()
{
    if (m_running)
        return;
    // The last result is cleared before the request is checked, so a refused request leaves an
    // empty table and blank plots.
    m_rows.clear();
    m_chosenNumber = 0;
    m_weibullPlot->setData(std::nullopt);
    m_curve->setData(std::nullopt);
    layOutResultTable(1);

    reliability::ReliabilityRequest request;
    m_inputs->fillRequest(request.cycle);
    request.costRatio = m_costRatio->text();
    request.byModel = m_byModel->isChecked();

    analysis::AnalysisParameters parameters;
    reliability::ReliabilitySettings settings;
    // A refusal comes back as the message to show; nothing has been disabled yet, so returning
    // here needs no clean-up.
    if (const auto refusal = reliability::checkReliabilityRequest(request, parameters, settings)) {
        dialogs().message(this, *refusal);
        return;
    }

    setRunning(true);
    m_progress->setValue(0);
    ProgressPanel &panel = ProgressPanel::instance();
    reliability::ReliabilityCallbacks callbacks;
    callbacks.progress = showProgressOn(m_progress);
    // The run happens on this thread within this call; each produced row calls
    // keepPaintedDuringRun.
    callbacks.rowProduced = [](const reliability::ReliabilityRow &) { keepPaintedDuringRun(); };
    reliability::ReliabilityResult result =
        reliability::runReliabilityAnalysis(request, db::applicationDatabase(), callbacks);
    m_rows = std::move(result.rows);
    // The moved-from rows are cleared before the result is copied into m_runInfo, so the stored
    // run information does not hold a second set of rows.
    result.rows.clear();
    m_request = request;
    m_runInfo = result;
    // The new rows are shown in the order the run produced them, so the sort state restarts at
    // column 0 ascending.
    m_sortColumn = 0;
    m_sortDescending = false;
    showRows();
    setRunning(false);

    // An unfinished run still keeps and shows the rows it produced, but it clears the progress
    // panel's text and shows the run's message instead of choosing a row.
    if (!result.completed()) {
        panel.setText(QString());
        dialogs().message(this, result.message);
        return;
    }
    showRunDone();
    // The first grid row is chosen, so both plots fill as soon as a successful run ends.
    if (!m_rows.isEmpty())
        chooseRow(1);
}

void ReliabilityWindow::printResult()
{
    // chosenRow is null when no row is chosen; the report is prepared from the rows in the order
    // the grid currently shows.
    const reliability::ReliabilityPrintJob job = reliability::prepareReliabilityReport(
        m_rows, reliability::reportInputsOf(m_request, m_runInfo), chosenRow());
    // When the job has nothing to print, its message is shown instead of a preview.
    if (!job.hasData) {
        dialogs().message(this, job.message);
        return;
    }
    reports::showReportPreview(job.layout, job.data, this);
}

void ReliabilityWindow::exportResult()
{
    // With no rows there is nothing to write, and the cycle report's no-result message is reused.
    if (m_rows.isEmpty()) {
        dialogs().message(this, reports::kNoCycleResultMessage);
        return;
    }
    const QString path = askExportPath(this, QStringLiteral("可靠性分析"));
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;
    // Every figure with its bounds, as the command-line tool writes them, in the grid's order, after
    // lines naming the period and the parameters of the run.
    QString error;
    // The title rows and the by-model flag come from the stored run, not the current inputs, so
    // edits made after the run do not change the file.
    const bool written = reliability::writeReliabilityCsvFile(
        path, reliability::reliabilityExportTitleRows(m_runInfo.parameters, m_runInfo.settings, m_request.byModel), m_rows,
        m_request.byModel, error);
    reportExport(this, written, path, error);
}

void ReliabilityWindow::closeEvent(QCloseEvent *event)
{
    // A close during a run is ignored, so the window and the state the run writes back stay alive
    // until it finishes.
    if (m_running)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace quorin::ui
