/*
 * Runs the preventive maintenance cycle analysis. The window builds the input frames and the
 * output frame, then runs on the GUI thread. A run clears the old rows, fills and checks a
 * request, locks the inputs, runs the analysis with progress callbacks, shows the rows, unlocks
 * and reports. m_rows keeps the last result, which the sort, print and export commands all read.
 * The callbacks process events during a run, so m_running shuts out a second run, a resort and a
 * close until the first run ends. m_blankRowShown tells printing whether the grid shows its blank
 * row instead of rows.
 */
#include "analysis/ui/AnalysisWindow.h"

#include "analysis/ui/AnalysisInputs.h"
#include "analysis/ui/CycleInputFrames.h"
#include "analysis/AnalysisParameters.h"
#include "analysis/CycleAnalysisRun.h"
#include "analysis/ResultCsv.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/ExportFile.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"
#include "db/DataStore.h"
#include "db/TextHelpers.h"
#include "reports/CycleReport.h"
#include "reports/ui/ReportPreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorin::ui {

AnalysisWindow::AnalysisWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("预防维修周期分析"));

    // 1. Parameters, 2. equipment, 3. fault types
    m_inputs = std::make_unique<CycleInputFrames>(
        this, CycleInputFrames::Hints{QStringLiteral("为防止同一故障类型当日和隔日重复出现而造成统计上的偏差。"),
                                      QStringLiteral("原计划设备保养周期，一般为固定值")});

    // 4. Output
    auto *output = new QGroupBox(QStringLiteral("4.输出设置"), this);
    output->setObjectName(QStringLiteral("Frame4"));
    m_sortKeyCombo = new QComboBox(output);
    m_sortKeyCombo->setObjectName(QString::fromUtf8(kSortKeyCombo));
    m_sortKeyCombo->addItems(analysis::cycleSortKeys()); // a pick-list: typed keys would sort by nothing
    m_ascendingButton = new QRadioButton(QStringLiteral("升序"), output);
    m_ascendingButton->setObjectName(QString::fromUtf8(kAscendingButton));
    m_ascendingButton->setChecked(true);
    m_descendingButton = new QRadioButton(QStringLiteral("降序"), output);
    m_descendingButton->setObjectName(QString::fromUtf8(kDescendingButton));
    auto *direction = new QButtonGroup(output);
    direction->setObjectName(QStringLiteral("Option1"));
    // The ids are not read back: direction() asks the descending button directly, and a click only
    // triggers a resort.
    direction->addButton(m_ascendingButton, 0);
    direction->addButton(m_descendingButton, 1);
    m_exportButton = new QPushButton(QStringLiteral("输出至Excel"), output);
    m_exportButton->setObjectName(QString::fromUtf8(kExportButton));
    m_runButton = new QPushButton(QStringLiteral("确定"), output);
    m_runButton->setObjectName(QString::fromUtf8(kRunButton));
    // Being the default button, Enter in the window starts a run.
    m_runButton->setDefault(true);
    m_printButton = new QPushButton(QStringLiteral("打印"), output);
    m_printButton->setObjectName(QString::fromUtf8(kPrintButton));
    m_exitButton = new QPushButton(QStringLiteral("退出"), output);
    m_exitButton->setObjectName(QString::fromUtf8(kExitButton));
    auto *outputGrid = new QGridLayout(output);
    outputGrid->addWidget(new QLabel(QStringLiteral("关键字："), output), 0, 0);
    outputGrid->addWidget(m_sortKeyCombo, 0, 1, 1, 2);
    outputGrid->addWidget(new QLabel(QStringLiteral("排序方式："), output), 1, 0);
    outputGrid->addWidget(m_ascendingButton, 1, 1);
    outputGrid->addWidget(m_descendingButton, 1, 2);
    outputGrid->setRowStretch(2, 1);
    outputGrid->addWidget(m_exportButton, 3, 0, 1, 3, Qt::AlignHCenter);
    outputGrid->setRowStretch(4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_runButton);
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_exitButton);
    outputGrid->addLayout(buttons, 5, 0, 1, 3);

    // setRunning swaps this bar with the result grid, so only one of them is visible while a run
    // goes on.
    m_progressBar = runProgressBar(kProgressBar, this);

    m_resultGrid = new Grid(this);
    m_resultGrid->setObjectName(QString::fromUtf8(kResultGrid));
    m_resultGrid->setFixedFirstColumn(true);
    m_resultGrid->setStriped(true);
    m_resultGrid->setSelectWholeRows(true);

    auto *frames = new QHBoxLayout;
    frames->addWidget(m_inputs->parameterFrame(), 3);
    frames->addWidget(m_inputs->equipmentFrame(), 4);
    frames->addWidget(m_inputs->faultTypeFrame(), 5);
    frames->addWidget(output, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_resultGrid, 1);
    // setRunning locks and unlocks exactly these four frames.
    m_frames = {m_inputs->parameterFrame(), m_inputs->equipmentFrame(), m_inputs->faultTypeFrame(), output};

    // activated fires only on a user's pick, and it resorts the rows already shown without running
    // again.
    connect(m_sortKeyCombo, &QComboBox::activated, this, [this] { SortResultTable(); });
    connect(direction, &QButtonGroup::idClicked, this, [this] { SortResultTable(); });
    connect(m_runButton, &QPushButton::clicked, this, &AnalysisWindow::RunCycleAnalysis);
    connect(m_printButton, &QPushButton::clicked, this, &AnalysisWindow::printResult);
    connect(m_exportButton, &QPushButton::clicked, this, &AnalysisWindow::exportResult);
    connect(m_exitButton, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    // The window opens with one blank data row, so printing before any run finds that row.
    layOutResultTable(1);
    resize(1100, 700);
}

void AnalysisWindow::layOutResultTable(int dataRows)
{
    layOutResultGrid(m_resultGrid, analysis::cycleResultHeadings(), analysis::kCycleResultColumnWidthsTwips, dataRows);
    // Any layout with data rows means the grid shows blanks rather than m_rows until showRows
    // runs.
    m_blankRowShown = dataRows > 0;
}

void AnalysisWindow::showRows()
{
    // From here on the grid mirrors m_rows; with no rows it keeps only its heading row.
    m_blankRowShown = false;
    QList<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const analysis::CycleResultRow &row : m_rows)
        cells << row.cells();
    showResultCells(m_resultGrid, cells);
}

analysis::SortDirection AnalysisWindow::direction() const
{
    return m_descendingButton->isChecked() ? analysis::SortDirection::Descending : analysis::SortDirection::Ascending;
}

void AnalysisWindow::SortResultTable()
{
    // Events processed during a run can still deliver picks; sorting then would reorder rows that
    // the run is about to replace.
    if (m_running)
        return;
    analysis::SortResultTable(m_rows, m_sortKeyCombo->currentText(), direction());
    showRows();
}

void AnalysisWindow::setRunning(bool running)
{
    m_running = running;
    // Every input that could change the run is locked, so its result comes from one set of inputs.
    for (QGroupBox *frame : m_frames)
        frame->setEnabled(!running);
    m_progressBar->setVisible(running);
    m_resultGrid->setVisible(!running);
    if (running) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void AnalysisWindow::RunCycleAnalysis()
{
    // A click processed by the run's own event handling must not start a second run inside the
    // first.
    if (m_running)
        return;
    // Earlier results go first, also when a check refuses the run.
    m_rows.clear();
    // The blank row goes back, so a refused run leaves the table and the printout as they were at
    // start-up.
    layOutResultTable(1);

    analysis::CycleAnalysisRequest request;
    m_inputs->fillRequest(request);
    // The request carries the current key and direction, so the rows come back already sorted as
    // the controls show.
    request.sortKey = m_sortKeyCombo->currentText();
    request.sortDirection = direction();

    analysis::AnalysisParameters parameters;
    if (const auto refusal = analysis::checkCycleAnalysisRequest(request, parameters)) {
        dialogs().message(this, *refusal);
        return;
    }

    setRunning(true);
    m_progressBar->setValue(0);
    ProgressPanel &panel = ProgressPanel::instance();
    analysis::CycleAnalysisCallbacks callbacks;
    callbacks.progress = showProgressOn(m_progressBar);
    // The row itself is not used here; the callback only keeps the window painted while the run
    // goes on.
    callbacks.rowProduced = [](const analysis::CycleResultRow &) { keepPaintedDuringRun(); };
    const analysis::CycleAnalysisResult result = analysis::RunCycleAnalysis(request, db::applicationDatabase(), callbacks);
    // The rows are shown even when the run failed; its rows are then empty and the grid keeps only
    // its heading row.
    m_rows = result.rows;
    showRows();
    // Unlocking before any message restores the cursor and the inputs while the message is on
    // screen; the override cursor set in setRunning(true) is restored here.
    setRunning(false);

    if (!result.completed()) {
        // After a failure the status panel is cleared; after a completed run showRunDone sets its
        // text instead.
        panel.setText(QString());
        dialogs().message(this, result.message);
        return;
    }
    showRunDone();
}

void AnalysisWindow::printResult()
{
    // What the table shows, from the rows it was filled from: its one blank row (no positive 序号,
    // so nothing prints), or the result rows in their shown order.
    const QList<analysis::CycleResultRow> shown = m_blankRowShown ? QList<analysis::CycleResultRow>{analysis::CycleResultRow{}} : m_rows;
    // The report's parameters and period are the inputs' texts as they stand when printing is
    // chosen.
    const reports::CyclePrintJob job =
        reports::prepareCycleReport(analysis::cycleResultRecords(shown), m_inputs->minFrequencyText(),
                                    m_inputs->minIntervalText(), m_inputs->maintenanceCycleText(),
                                    m_inputs->startDate(), m_inputs->endDate());
    // No data shows the job's message, Nothing returns silently, and Report opens the preview over
    // this window.
    switch (job.outcome) {
    case reports::CyclePrintOutcome::NoData:
        dialogs().message(this, job.message);
        return;
    case reports::CyclePrintOutcome::Nothing:
        return;
    case reports::CyclePrintOutcome::Report:
        reports::showReportPreview(job.layout, job.data, this);
        return;
    }
}

void AnalysisWindow::exportResult()
{
    // With no result rows, the message appears before any file dialog opens.
    if (m_rows.isEmpty()) {
        dialogs().message(this, reports::kNoCycleResultMessage);
        return;
    }
    const QString path = askExportPath(this, QStringLiteral("故障周期统计"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // Written whole or not at all: an existing file is replaced only when every byte is on disk.
    QString error;
    // The spreadsheet form is used here: units go in the headings and every figure is a number.
    const bool written = writeCsvFile(path, analysis::cycleSpreadsheetHeadings(), analysis::cycleResultCells(m_rows), error);
    reportExport(this, written, path, error);
}

void AnalysisWindow::closeEvent(QCloseEvent *event)
{
    // A run in progress finishes first; closing it half-way would lose the window under it.
    if (m_running)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace quorin::ui
