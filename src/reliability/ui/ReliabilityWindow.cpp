#include "reliability/ui/ReliabilityWindow.h"

#include "analysis/ui/AnalysisInputs.h"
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
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace quorin::ui {

namespace {
constexpr int kDoneTextMs = 2000;
} // namespace

ReliabilityWindow::ReliabilityWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("可靠性分析"));

    // 1. Parameters: the cycle analysis's, plus the cost ratio.
    auto *parameters = new QGroupBox(QStringLiteral("1.统计参数设置"), this);
    parameters->setObjectName(QStringLiteral("Frame1"));
    m_start = new QDateEdit(analysis::defaultStartDate(), parameters);
    m_start->setObjectName(QString::fromUtf8(kStartDatePicker));
    m_end = new QDateEdit(QDate::currentDate(), parameters);
    m_end->setObjectName(QString::fromUtf8(kEndDatePicker));
    for (QDateEdit *picker : {m_start, m_end}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QString::fromLatin1(kDateFormat));
    }
    m_minFrequency = numberBox(QString::fromUtf8(kMinFrequencyBox), QString::fromLatin1(analysis::kDefaultMinFrequencyText), parameters);
    m_minInterval = numberBox(QString::fromUtf8(kMinIntervalBox), QString::fromLatin1(analysis::kDefaultMinIntervalText), parameters);
    m_cycle = numberBox(QString::fromUtf8(kMaintenanceCycleBox), QString::fromLatin1(analysis::kDefaultMaintenanceCycleText), parameters);
    m_costRatio = numberBox(QString::fromUtf8(kCostRatioBox),
                            QString::fromLatin1(reliability::ReliabilityRequest::kDefaultCostRatioText), parameters);
    auto *grid = new QGridLayout(parameters);
    grid->addWidget(new QLabel(QStringLiteral("起始时间："), parameters), 0, 0);
    grid->addWidget(m_start, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("终止时间："), parameters), 1, 0);
    grid->addWidget(m_end, 1, 1, 1, 2);
    grid->addWidget(hintedLabel(QStringLiteral("频次不低于："), QStringLiteral("故障发生的累积次数"), parameters), 2, 0);
    grid->addWidget(m_minFrequency, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("次"), parameters), 2, 2);
    grid->addWidget(hintedLabel(QStringLiteral("时间间隔不低于："),
                                QStringLiteral("间隔短于此天数的记录算作同一次故障的重复登记。"), parameters),
                    3, 0);
    grid->addWidget(m_minInterval, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("天"), parameters), 3, 2);
    grid->addWidget(hintedLabel(QStringLiteral("预防维修周期："), QStringLiteral("当前执行的设备保养周期"), parameters), 4, 0);
    grid->addWidget(m_cycle, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("天"), parameters), 4, 2);
    grid->addWidget(hintedLabel(QStringLiteral("费用比(故障/预防)："),
                                QStringLiteral("一次故障修理的全部损失是一次预防维修费用的几倍"), parameters),
                    5, 0);
    grid->addWidget(m_costRatio, 5, 1);
    grid->setRowStretch(6, 1);

    // 2. Equipment, 3. fault types
    auto *equipmentFrame = new QGroupBox(QStringLiteral("2.选择设备"), this);
    equipmentFrame->setObjectName(QStringLiteral("Frame2"));
    m_selectEquipment = new QPushButton(QString::fromUtf8(kSelectAllCaption), equipmentFrame);
    m_selectEquipment->setObjectName(QString::fromUtf8(kSelectAllEquipmentButton));
    m_equipment = selectionList(QString::fromUtf8(kEquipmentList), equipmentFrame);
    auto *equipmentLayout = new QVBoxLayout(equipmentFrame);
    equipmentLayout->addWidget(m_selectEquipment);
    equipmentLayout->addWidget(m_equipment, 1);

    auto *typeFrame = new QGroupBox(QStringLiteral("3.选取故障类型"), this);
    typeFrame->setObjectName(QStringLiteral("Frame3"));
    m_selectFaultTypes = new QPushButton(QString::fromUtf8(kSelectAllCaption), typeFrame);
    m_selectFaultTypes->setObjectName(QString::fromUtf8(kSelectAllFaultTypesButton));
    m_faultTypes = selectionList(QString::fromUtf8(kFaultTypeList), typeFrame);
    auto *typeLayout = new QVBoxLayout(typeFrame);
    typeLayout->addWidget(m_selectFaultTypes);
    typeLayout->addWidget(m_faultTypes, 1);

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

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::fromUtf8(kProgressBar));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(8);
    m_progress->hide();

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
    frames->addWidget(parameters, 3);
    frames->addWidget(equipmentFrame, 4);
    frames->addWidget(typeFrame, 5);
    frames->addWidget(output, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames, 2);
    layout->addWidget(m_progress);
    layout->addWidget(results, 5);
    m_frames = {parameters, equipmentFrame, typeFrame, output};

    connect(m_selectEquipment, &QPushButton::clicked, this, [this] { toggleAllEntries(m_equipment, m_selectEquipment); });
    connect(m_selectFaultTypes, &QPushButton::clicked, this, [this] { toggleAllEntries(m_faultTypes, m_selectFaultTypes); });
    connect(m_ok, &QPushButton::clicked, this, &ReliabilityWindow::runAnalysis);
    connect(m_print, &QPushButton::clicked, this, &ReliabilityWindow::printResult);
    connect(m_export, &QPushButton::clicked, this, &ReliabilityWindow::exportResult);
    connect(m_exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    connect(m_result->horizontalHeader(), &QHeaderView::sectionClicked, this, &ReliabilityWindow::sortByColumn);
    connect(m_result, &Grid::cellClicked, this, [this](int row, int) { chooseRow(row); });

    loadLists();
    layOutResultTable(1);
    resize(1200, 820);
}

void ReliabilityWindow::loadLists()
{
    fillAnalysisLists(m_equipment, m_faultTypes, this);
}

void ReliabilityWindow::layOutResultTable(int dataRows)
{
    layOutResultGrid(m_result, reliability::reliabilityGridHeadings(), reliability::kReliabilityColumnWidthsTwips, dataRows);
}

void ReliabilityWindow::showRows()
{
    QList<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const reliability::ReliabilityRow &row : m_rows)
        cells << reliability::reliabilityGridCells(row);
    showResultCells(m_result, cells);
}

void ReliabilityWindow::sortByColumn(int column)
{
    if (m_running || m_rows.isEmpty())
        return;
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
    if (m_running || gridRow < 1 || gridRow > m_rows.size())
        return;
    const reliability::ReliabilityRow &row = m_rows[gridRow - 1];
    m_chosenNumber = row.number;
    const reliability::ReliabilityPlotData data = reliability::plotDataOf(row);
    m_weibullPlot->setData(data);
    m_curve->setData(data);
}

void ReliabilityWindow::setRunning(bool running)
{
    m_running = running;
    for (QGroupBox *frame : m_frames)
        frame->setEnabled(!running);
    m_result->setEnabled(!running);
    m_progress->setVisible(running);
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ReliabilityWindow::runAnalysis()
{
    if (m_running)
        return;
    m_rows.clear();
    m_chosenNumber = 0;
    m_weibullPlot->setData(std::nullopt);
    m_curve->setData(std::nullopt);
    layOutResultTable(1);

    reliability::ReliabilityRequest request;
    request.cycle.startDate = dateText(m_start->date());
    request.cycle.endDate = dateText(m_end->date());
    request.cycle.minFrequency = m_minFrequency->text();
    request.cycle.minInterval = m_minInterval->text();
    request.cycle.maintenanceCycle = m_cycle->text();
    request.cycle.equipmentNumbers = selectedInListOrder(m_equipment);
    request.cycle.faultTypes = selectedInListOrder(m_faultTypes);
    request.cycle.faultTypeList = allInListOrder(m_faultTypes);
    request.costRatio = m_costRatio->text();

    analysis::AnalysisParameters parameters;
    reliability::ReliabilitySettings settings;
    if (const auto refusal = reliability::checkReliabilityRequest(request, parameters, settings)) {
        dialogs().message(this, *refusal);
        return;
    }

    setRunning(true);
    m_progress->setValue(0);
    ProgressPanel &panel = ProgressPanel::instance();
    reliability::ReliabilityCallbacks callbacks;
    callbacks.progress = [this, &panel](int percent) {
        m_progress->setValue(percent);
        panel.setText(progressText(percent));
    };
    callbacks.rowProduced = [](const reliability::ReliabilityRow &) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    reliability::ReliabilityResult result =
        reliability::runReliabilityAnalysis(request, db::applicationDatabase(), callbacks);
    m_rows = std::move(result.rows);
    result.rows.clear();
    m_request = request;
    m_runInfo = result;
    m_sortColumn = 0;
    m_sortDescending = false;
    showRows();
    setRunning(false);

    if (!result.completed()) {
        panel.setText(QString());
        dialogs().message(this, result.message);
        return;
    }
    const QString done = QString::fromUtf8(analysis::kCycleDoneText);
    panel.setText(done);
    QTimer::singleShot(kDoneTextMs, &panel, [&panel, done] {
        if (panel.text() == done)
            panel.setText(QString());
    });
    if (!m_rows.isEmpty())
        chooseRow(1);
}

void ReliabilityWindow::printResult()
{
    const reliability::ReliabilityPrintJob job = reliability::prepareReliabilityReport(
        m_rows, reliability::reportInputsOf(m_request, m_runInfo), chosenRow());
    if (!job.hasData) {
        dialogs().message(this, job.message);
        return;
    }
    reports::showReportPreview(job.layout, job.data, this);
}

void ReliabilityWindow::exportResult()
{
    if (m_rows.isEmpty()) {
        dialogs().message(this, reports::kNoCycleResultMessage);
        return;
    }
    const QString path = askExportPath(this, QStringLiteral("可靠性分析"));
    if (path.isEmpty())
        return;
    // Both fits and U, as the command-line tool writes them, in the grid's order.
    QString error;
    const bool written =
        writeCsvFile(path, reliability::reliabilityCsvHeadings(), reliability::reliabilityCsvRows(m_rows), error);
    reportExport(this, written, path, error);
}

void ReliabilityWindow::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace quorin::ui
