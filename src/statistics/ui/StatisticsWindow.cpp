#include "statistics/ui/StatisticsWindow.h"

#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"
#include "db/TextHelpers.h"
#include "reports/ReportLayouts.h"
#include "reports/ui/ReportPreview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace quorin::ui {

namespace {

const QString kAll = QString::fromUtf8(statistics::kAllShifts);
const QStringList kShifts{QStringLiteral("夜班"), QStringLiteral("白班"), QStringLiteral("所有")};
const QString kPrinterMessage = QStringLiteral("请确认打印机正确设置和连接");

QComboBox *editableCombo(const QString &name, const QStringList &items, const QString &text, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // typed text is used as shown, not added to the list
    box->addItems(items);
    // On the item when the text is one, so that the wheel and the popup start from it.
    if (const int item = box->findText(text); item >= 0)
        box->setCurrentIndex(item);
    box->setEditText(text);
    box->setMinimumWidth(90);
    return box;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QGroupBox *frame(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

Grid *resultGrid(const QString &name, QWidget *parent)
{
    auto *grid = new Grid(parent);
    grid->setObjectName(name);
    grid->setSelectWholeRows(true);
    return grid;
}

QGroupBox *framedGrid(const QString &frameName, const QString &caption, Grid *grid, QWidget *parent)
{
    QGroupBox *box = frame(frameName, caption, parent);
    grid->setParent(box);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(grid);
    return box;
}

QChartView *chartView(const QString &name, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation); // a print shows the figures, not a transition
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 240);
    return view;
}

void clearChart(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QValueAxis *valueAxis(const QString &title, double top)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setRange(0, top > 0 ? top * 1.1 : 1);
    axis->applyNiceNumbers();
    return axis;
}

double number(const db::RecordSet &records, qint64 row, int column)
{
    return records.value(row, column).toDouble();
}

} // namespace

StatisticsWindow::StatisticsWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm故障统计"));
    setWindowTitle(QStringLiteral("故障统计"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(makePeriodTab(), QStringLiteral("故障统计表"));
    m_tabs->addTab(makeAnnualTab(), QStringLiteral("年度故障曲线"));
    m_tabs->addTab(makeEquipmentTab(), QStringLiteral("单机台故障统计"));
    m_tabs->addTab(makeFrequencyTab(), QStringLiteral("故障频度表"));
    m_tabs->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            runEquipmentRanking();
    });

    m_choosePrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    m_presentReport = [this](const reports::ReportLayout &layout, const db::RecordSet &data) {
        reports::showReportPreview(layout, data, this);
    };

    setPrintButtonsEnabled(false);
    resize(1100, 700);
}

QWidget *StatisticsWindow::makePeriodTab()
{
    auto *tab = new QWidget;
    auto *outer = new QFrame(tab);
    outer->setObjectName(QStringLiteral("Frame3"));

    QGroupBox *conditions = frame(QStringLiteral("Frame4"), QStringLiteral("查询条件设置"), outer);
    const QDate today = QDate::currentDate();
    m_start = new QDateEdit(today, conditions);
    m_start->setObjectName(QStringLiteral("Dp_start"));
    m_end = new QDateEdit(today, conditions);
    m_end->setObjectName(QStringLiteral("dp_end"));
    for (QDateEdit *picker : {m_start, m_end}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QString::fromLatin1(kDateFormat));
        picker->setMinimumWidth(120);
    }
    m_shift = editableCombo(QStringLiteral("Combo2"), kShifts, QStringLiteral("夜班"), conditions);
    m_rankedCount = new QLineEdit(QStringLiteral("20"), conditions);
    m_rankedCount->setObjectName(QStringLiteral("Text3"));
    m_rankedCount->setMaximumWidth(60);
    m_query = button(QStringLiteral("Command1"), QStringLiteral("确定"), conditions);
    m_query->setDefault(true);
    m_printRanking = button(QStringLiteral("Command3"), QStringLiteral("打印"), conditions);
    auto *conditionGrid = new QGridLayout(conditions);
    conditionGrid->addWidget(new QLabel(QStringLiteral("起始时间："), conditions), 0, 0);
    conditionGrid->addWidget(m_start, 0, 1);
    conditionGrid->addWidget(new QLabel(QStringLiteral("终止时间："), conditions), 0, 2);
    conditionGrid->addWidget(m_end, 0, 3);
    conditionGrid->addWidget(new QLabel(QStringLiteral("班次："), conditions), 1, 0);
    conditionGrid->addWidget(m_shift, 1, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("统计前："), conditions));
    countRow->addWidget(m_rankedCount);
    countRow->addWidget(new QLabel(QStringLiteral("位"), conditions));
    countRow->addStretch();
    conditionGrid->addLayout(countRow, 1, 2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_query);
    buttons->addWidget(m_printRanking);
    conditionGrid->addLayout(buttons, 0, 4, 2, 1);

    QGroupBox *results = frame(QStringLiteral("Frame7"), QStringLiteral("统计结果"), outer);
    m_recordCount = new QLabel(QStringLiteral("共有记录："), results);
    m_recordCount->setObjectName(QStringLiteral("Label_count"));
    m_totalHours = new QLineEdit(results);
    m_totalHours->setObjectName(QStringLiteral("Text1"));
    m_totalCount = new QLineEdit(results);
    m_totalCount->setObjectName(QStringLiteral("Text2"));
    for (QLineEdit *box : {m_totalHours, m_totalCount})
        box->setReadOnly(true); // results, not inputs
    auto *resultLayout = new QGridLayout(results);
    resultLayout->addWidget(m_recordCount, 0, 0, 1, 2);
    resultLayout->addWidget(new QLabel(QStringLiteral("累计故障时间："), results), 1, 0);
    resultLayout->addWidget(m_totalHours, 1, 1);
    resultLayout->addWidget(new QLabel(QStringLiteral("累计故障次数："), results), 2, 0);
    resultLayout->addWidget(m_totalCount, 2, 1);

    m_progress = new QProgressBar(outer);
    m_progress->setObjectName(QStringLiteral("progload"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumHeight(10);
    m_progress->setTextVisible(false);
    m_progress->hide();

    m_records = resultGrid(QStringLiteral("hsfGrid_gzdjb"), nullptr);
    m_typeRankGrid = resultGrid(QStringLiteral("flexgrid1"), nullptr);
    QGroupBox *recordFrame = framedGrid(QStringLiteral("Frame5"), QStringLiteral("详细故障记录"), m_records, outer);
    QGroupBox *rankFrame = framedGrid(QStringLiteral("Frame6"), QStringLiteral("故障频率统计结果"), m_typeRankGrid, outer);

    auto *top = new QHBoxLayout;
    top->addWidget(conditions, 3);
    top->addWidget(results, 2);
    auto *grids = new QHBoxLayout;
    grids->addWidget(recordFrame, 3);
    grids->addWidget(rankFrame, 2);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->addLayout(top);
    outerLayout->addWidget(m_progress);
    outerLayout->addLayout(grids, 1);
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(outer);

    connect(m_query, &QPushButton::clicked, this, &StatisticsWindow::runPeriodQuery);
    connect(m_printRanking, &QPushButton::clicked, this, &StatisticsWindow::printFaultTypeRanking);
    return tab;
}

QWidget *StatisticsWindow::makeAnnualTab()
{
    auto *tab = new QWidget;
    QStringList years;
    for (int year = 2002; year <= 2015; ++year)
        years << QString::number(year);
    auto *yearLabel = new QLabel(QStringLiteral("请选择年度："), tab);
    yearLabel->setObjectName(QStringLiteral("Label9"));
    m_year = editableCombo(QStringLiteral("Combo1"), years, QStringLiteral("2006"), tab);
    m_annualShift = editableCombo(QStringLiteral("Combo_bb"), kShifts, QStringLiteral("夜班"), tab);
    QPushButton *run = button(QStringLiteral("Command8"), QStringLiteral("确定"), tab);
    QPushButton *print = button(QStringLiteral("Command7"), QStringLiteral("打印"), tab);
    m_monthGrid = resultGrid(QStringLiteral("hflexgrid1"), tab);
    m_monthGrid->setMaximumWidth(330);
    m_annualChart = chartView(QStringLiteral("MSChart2"), tab);

    auto *controls = new QHBoxLayout;
    controls->addWidget(yearLabel);
    controls->addWidget(m_year);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("班次："), tab));
    controls->addWidget(m_annualShift);
    controls->addSpacing(12);
    controls->addWidget(run);
    controls->addWidget(print);
    controls->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(m_monthGrid, 1);
    body->addWidget(m_annualChart, 3);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(controls);
    layout->addLayout(body, 1);

    connect(run, &QPushButton::clicked, this, &StatisticsWindow::runAnnualStatistics);
    connect(print, &QPushButton::clicked, this, &StatisticsWindow::printAnnualChart);
    return tab;
}

QWidget *StatisticsWindow::makeEquipmentTab()
{
    auto *tab = new QWidget;
    m_rankByCount = resultGrid(QStringLiteral("dgrid_gzph1"), nullptr);
    m_rankByHours = resultGrid(QStringLiteral("dgrid_gzph2"), nullptr);
    QGroupBox *countFrame = framedGrid(QStringLiteral("Frame1"), QStringLiteral("故障次数排名："), m_rankByCount, tab);
    QGroupBox *hoursFrame = framedGrid(QStringLiteral("Frame2"), QStringLiteral("故障时间排名："), m_rankByHours, tab);

    QGroupBox *period = frame(QStringLiteral("Frame10"), QString(), tab);
    m_periodStart = new QLabel(QStringLiteral("查询起始时间："), period);
    m_periodStart->setObjectName(QStringLiteral("lbmsg1"));
    m_periodEnd = new QLabel(QStringLiteral("查询终止时间："), period);
    m_periodEnd->setObjectName(QStringLiteral("lbmsg2"));
    m_printEquipment = button(QStringLiteral("cmd_pnt"), QStringLiteral("打印排名"), period);
    auto *periodLayout = new QVBoxLayout(period);
    periodLayout->addWidget(m_periodStart);
    periodLayout->addWidget(m_periodEnd);
    periodLayout->addWidget(m_printEquipment);

    QGroupBox *choice = frame(QStringLiteral("Frame8"), QStringLiteral("单机台历史故障查询"), tab);
    m_equipment = editableCombo(QStringLiteral("Combo3"), {}, QString(), choice);
    m_equipment->setMinimumWidth(120);
    m_equipment->installEventFilter(this);
    QPushButton *accept = button(QStringLiteral("CMD_ACCEPT"), QStringLiteral("确定"), choice);
    auto *choiceLayout = new QGridLayout(choice);
    choiceLayout->addWidget(new QLabel(QStringLiteral("选择设备编号："), choice), 0, 0);
    choiceLayout->addWidget(m_equipment, 0, 1);
    choiceLayout->addWidget(accept, 1, 1);

    m_history = resultGrid(QStringLiteral("dgrid_djt"), nullptr);
    QGroupBox *historyFrame = framedGrid(QStringLiteral("Frame9"), QStringLiteral("单机台历史故障"), m_history, tab);

    auto *side = new QVBoxLayout;
    side->addWidget(period);
    side->addWidget(choice);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(countFrame, 2);
    top->addWidget(hoursFrame, 2);
    top->addLayout(side, 1);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top, 1);
    layout->addWidget(historyFrame, 1);

    connect(m_printEquipment, &QPushButton::clicked, this, &StatisticsWindow::printEquipmentRanking);
    connect(accept, &QPushButton::clicked, this, &StatisticsWindow::showEquipmentHistory);
    return tab;
}

QWidget *StatisticsWindow::makeFrequencyTab()
{
    auto *tab = new QWidget;
    auto *picture = new QFrame(tab);
    picture->setObjectName(QStringLiteral("Picture2"));
    m_frequencyChart = chartView(QStringLiteral("MSChart1"), picture);
    auto *pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(m_frequencyChart);
    m_frequencyChart->chart()->setTitle(QStringLiteral("故障发生频率图"));

    QPushButton *pie = button(QStringLiteral("Command4"), QStringLiteral("饼状图"), tab);
    QPushButton *bar = button(QStringLiteral("Command5"), QStringLiteral("柱状图"), tab);
    QPushButton *scatter = button(QStringLiteral("Command6"), QStringLiteral("散点图"), tab);
    QPushButton *print = button(QStringLiteral("Command2"), QStringLiteral("打印"), tab);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {pie, bar, scatter})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(print);
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(picture, 1);
    layout->addLayout(buttons);

    connect(pie, &QPushButton::clicked, this, [this] { setFrequencyChartStyle(ChartStyle::Pie); });
    connect(bar, &QPushButton::clicked, this, [this] { setFrequencyChartStyle(ChartStyle::Bar); });
    connect(scatter, &QPushButton::clicked, this, [this] { setFrequencyChartStyle(ChartStyle::Scatter); });
    connect(print, &QPushButton::clicked, this, &StatisticsWindow::printFrequencyChart);
    return tab;
}

bool StatisticsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The list is refilled when the user enters the box, not when its own popup hands the focus back
    // (that would wipe the number just picked).
    if (watched == m_equipment && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            refillEquipmentList();
    }
    return QWidget::eventFilter(watched, event);
}

statistics::PeriodFilter StatisticsWindow::periodFilter() const
{
    return {m_start->date(), m_end->date(), m_shift->currentText()};
}

void StatisticsWindow::setPrintButtonsEnabled(bool enabled)
{
    m_printRanking->setEnabled(enabled);
    m_printEquipment->setEnabled(enabled);
}

void StatisticsWindow::changecor(Grid &grid)
{
    // The stripes are drawn per visible row, so there is no per-row work to report: the panel shows
    // the finished state and is emptied again, as after every striping run.
    grid.setStriped(true);
    if (&grid == m_records)
        m_progress->setValue(100);
    ProgressPanel &panel = ProgressPanel::instance();
    panel.setText(statistics::stripingProgressText(100));
    panel.setText(QString());
}

void StatisticsWindow::runPeriodQuery()
{
    if (m_start->date() > m_end->date()) {
        dialogs().message(this, QStringLiteral("输入起始日期应小于终止日期！请重新输入"));
        m_start->setFocus();
        return;
    }
    const statistics::PeriodFilter filter = periodFilter();

    m_progress->setValue(0);
    m_progress->show();
    const statistics::BoundStatement records = statistics::periodRecordsStatement(filter);
    QString message;
    m_records->setBusy(true);
    const bool listed = m_records->bindQuery(records.text, records.values, message);
    m_records->setBusy(false);
    if (!listed) {
        m_progress->hide();
        dialogs().message(this, message);
        return;
    }
    changecor(*m_records);
    m_records->redraw();
    m_progress->hide();

    m_periodRecordCount = message.toLongLong();
    m_recordCount->setText(statistics::recordCountCaption(m_periodRecordCount));
    if (m_periodRecordCount == 0) {
        dialogs().message(this, QStringLiteral("没有此段时间的记录！请重新输入。"));
        m_start->setFocus();
        setPrintButtonsEnabled(false);
        return;
    }
    setPrintButtonsEnabled(true);

    const auto totals = statistics::periodTotals(filter, message);
    if (!totals) {
        // Totals of an earlier period must not reach the report footer beside this period's count.
        m_totals = {};
        setPrintButtonsEnabled(false);
        dialogs().message(this, message);
        return;
    }
    m_totals = *totals;
    m_totalHours->setText(m_totals.hours + QStringLiteral("小时"));
    m_totalCount->setText(m_totals.count + QStringLiteral("次"));

    const auto ranking = statistics::faultTypeRanking(filter, statistics::rankedCount(m_rankedCount->text()), message);
    if (!ranking) {
        dialogs().message(this, message);
        return;
    }
    m_typeRank = *ranking;
    if (m_typeRank.isEmpty())
        return; // the grid and the chart keep the last ranking that had rows
    m_typeRankGrid->bindRecordSet(m_typeRank);
    changecor(*m_typeRankGrid);
    m_typeRankGrid->redraw();
    m_chartRank = m_typeRank;
    drawFrequencyChart();
}

void StatisticsWindow::runEquipmentRanking()
{
    const QDate start = m_start->date();
    const QDate end = m_end->date();
    QString message;
    const auto byCount = statistics::equipmentRanking(start, end, statistics::EquipmentOrder::ByCount, message);
    if (!byCount) {
        dialogs().message(this, message);
        return;
    }
    m_equipmentRank = *byCount;
    m_rankByCount->bindRecordSet(m_equipmentRank);
    changecor(*m_rankByCount);
    m_rankByCount->redraw();

    const auto byHours = statistics::equipmentRanking(start, end, statistics::EquipmentOrder::ByHours, message);
    if (!byHours) {
        dialogs().message(this, message);
        return;
    }
    m_rankByHours->bindRecordSet(*byHours);
    changecor(*m_rankByHours);
    m_rankByHours->redraw();

    m_periodStart->setText(QStringLiteral("查询起始时间:  ") + dateText(start));
    m_periodEnd->setText(QStringLiteral("查询终止时间:  ") + dateText(end));
}

void StatisticsWindow::refillEquipmentList()
{
    m_equipment->clear();
    m_equipment->clearEditText();
    QString message;
    const auto numbers = statistics::equipmentNumbers(message);
    if (!numbers) {
        dialogs().message(this, message);
        return;
    }
    m_equipment->addItems(*numbers);
    m_equipment->setCurrentIndex(-1);
    m_equipment->clearEditText();
}

void StatisticsWindow::showEquipmentHistory()
{
    const statistics::BoundStatement history =
        statistics::equipmentHistoryStatement(m_equipment->currentText(), m_start->date(), m_end->date());
    QString message;
    if (!m_history->bindQuery(history.text, history.values, message)) {
        dialogs().message(this, message);
        return;
    }
    changecor(*m_history);
    m_history->redraw();
}

void StatisticsWindow::runAnnualStatistics()
{
    const QString year = m_year->currentText();
    const QString shift = m_annualShift->currentText();
    QString message;
    const auto figures = statistics::monthlyFigures(year, shift, message);
    if (!figures) {
        dialogs().message(this, message);
        return;
    }
    if (figures->isEmpty()) {
        // The chart's data are replaced by the empty result; the grid keeps the last year's figures.
        drawAnnualChart(*figures, QString());
        dialogs().message(this, statistics::noAnnualRecordsMessage(year));
        return;
    }
    m_monthGrid->bindRecordSet(*figures);
    m_monthGrid->setFormatString(QStringLiteral("月份|累计故障时间|累计故障次数"));
    m_monthGrid->redraw();
    drawAnnualChart(*figures, statistics::annualChartTitle(year, shift));
}

void StatisticsWindow::drawAnnualChart(const db::RecordSet &figures, const QString &title)
{
    QChart *chart = m_annualChart->chart();
    clearChart(chart);
    // A year without records replaces the data only: the title stays for a later print.
    if (figures.isEmpty())
        return;
    chart->setTitle(title);
    auto *months = new QBarCategoryAxis;
    months->setTitleText(QStringLiteral("月份"));
    auto *hours = new QLineSeries;
    hours->setName(QStringLiteral("累计故障时间"));
    auto *counts = new QLineSeries;
    counts->setName(QStringLiteral("累计故障次数"));
    double top = 0;
    for (qint64 r = 0; r < figures.recordCount(); ++r) {
        months->append(figures.text(r, 0));
        hours->append(double(r), number(figures, r, 1));
        counts->append(double(r), number(figures, r, 2));
        top = std::max({top, number(figures, r, 1), number(figures, r, 2)});
    }
    for (QLineSeries *series : {hours, counts}) {
        series->setPointsVisible(true);
        chart->addSeries(series);
    }
    QValueAxis *values = valueAxis(QString(), top);
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    for (QLineSeries *series : {hours, counts}) {
        series->attachAxis(months);
        series->attachAxis(values);
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

void StatisticsWindow::setFrequencyChartStyle(ChartStyle style)
{
    m_style = style;
    drawFrequencyChart();
}

void StatisticsWindow::drawFrequencyChart()
{
    QChart *chart = m_frequencyChart->chart();
    clearChart(chart);
    chart->setTitle(QStringLiteral("故障发生频率图"));
    const db::RecordSet &rank = m_chartRank;
    if (rank.isEmpty())
        return;
    chart->legend()->setVisible(true);
    switch (m_style) {
    case ChartStyle::Pie: {
        // One slice per fault type, sized by its occurrences.
        auto *pie = new QPieSeries;
        pie->setName(rank.columnNames().value(2));
        const qint64 n = rank.recordCount();
        for (qint64 r = 0; r < n; ++r) {
            QPieSlice *slice =
                pie->append(QStringLiteral("%1 (%2)").arg(rank.text(r, 0), rank.text(r, 2)), number(rank, r, 2));
            // Neighbouring slices in clearly different hues: the theme's shades of one blue blur together.
            slice->setBrush(QColor::fromHsv(int(r * 360 / std::max<qint64>(n, 1)), 150, 225));
            slice->setBorderColor(Qt::white);
        }
        chart->addSeries(pie);
        chart->legend()->setAlignment(Qt::AlignRight);
        return;
    }
    case ChartStyle::Bar: {
        auto *bars = new QBarSeries;
        auto *hours = new QBarSet(rank.columnNames().value(1));
        auto *counts = new QBarSet(rank.columnNames().value(2));
        auto *types = new QBarCategoryAxis;
        double top = 0;
        for (qint64 r = 0; r < rank.recordCount(); ++r) {
            types->append(rank.text(r, 0));
            hours->append(number(rank, r, 1));
            counts->append(number(rank, r, 2));
            top = std::max({top, number(rank, r, 1), number(rank, r, 2)});
        }
        bars->append(hours);
        bars->append(counts);
        chart->addSeries(bars);
        // Fault names stay whole: turned upright when many share the axis.
        types->setTruncateLabels(false);
        types->setLabelsAngle(rank.recordCount() > 8 ? -90 : 0);
        QValueAxis *values = valueAxis(QStringLiteral("故障次数"), top);
        chart->addAxis(types, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        bars->attachAxis(types);
        bars->attachAxis(values);
        chart->legend()->setAlignment(Qt::AlignBottom);
        return;
    }
    case ChartStyle::Scatter: {
        // The two figures of each type form one point: hours across, occurrences up.
        auto *points = new QScatterSeries;
        points->setName(rank.columnNames().value(1) + QStringLiteral(" / ") + rank.columnNames().value(2));
        points->setMarkerSize(10);
        double right = 0, top = 0;
        for (qint64 r = 0; r < rank.recordCount(); ++r) {
            points->append(number(rank, r, 1), number(rank, r, 2));
            right = std::max(right, number(rank, r, 1));
            top = std::max(top, number(rank, r, 2));
        }
        chart->addSeries(points);
        QValueAxis *x = valueAxis(rank.columnNames().value(1), right);
        QValueAxis *y = valueAxis(QStringLiteral("故障次数"), top);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        points->attachAxis(x);
        points->attachAxis(y);
        chart->legend()->setAlignment(Qt::AlignBottom);
        return;
    }
    }
}

StatisticsWindow::ReportJob StatisticsWindow::faultTypeRankingReport() const
{
    ReportJob job{reports::makeFaultFrequencyReport(), m_typeRank};
    const reports::StatisticsReportInputs inputs{m_start->date(), m_end->date(), m_rankedCount->text(),
                                                 m_periodRecordCount, m_totals.hours, m_totals.count};
    reports::fillStatisticsReport(job.layout, inputs, m_typeRank.columnNames());
    return job;
}

StatisticsWindow::ReportJob StatisticsWindow::equipmentRankingReport() const
{
    ReportJob job{reports::makeEquipmentRankingReport(), m_equipmentRank};
    const reports::StatisticsReportInputs inputs{m_start->date(), m_end->date(), m_rankedCount->text(),
                                                 m_periodRecordCount, m_totals.hours, m_totals.count};
    reports::fillStatisticsReport(job.layout, inputs, m_equipmentRank.columnNames());
    return job;
}

void StatisticsWindow::printFaultTypeRanking()
{
    const ReportJob job = faultTypeRankingReport();
    m_presentReport(job.layout, job.data);
}

void StatisticsWindow::printEquipmentRanking()
{
    m_printEquipment->setEnabled(false);
    const ReportJob job = equipmentRankingReport();
    m_presentReport(job.layout, job.data);
}

void StatisticsWindow::printFrequencyChart()
{
    printChart(m_frequencyChart);
}

void StatisticsWindow::printAnnualChart()
{
    printChart(m_annualChart);
}

void StatisticsWindow::printChart(QChartView *view)
{
    const QPixmap picture = view->grab();
    if (picture.isNull()) {
        dialogs().message(this, kPrinterMessage);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(view->chart()->title());
    if (!m_choosePrinter(printer))
        return; // the user cancelled the print dialog: nothing was printed, nothing to confirm
    QPainter painter;
    if (painter.begin(&printer)) {
        // At the picture's own physical size, reduced to fit the page when it is wider or taller.
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const double perPixel = double(printer.resolution()) / double(std::max(1, picture.logicalDpiX()));
        QSizeF size = QSizeF(picture.deviceIndependentSize()) * perPixel;
        if (size.width() > page.width() || size.height() > page.height())
            size.scale(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(QPointF(0, 0), size), picture, QRectF(picture.rect()));
        painter.end();
    }
    // Whatever happened on the way, the user is asked to check the printer.
    dialogs().message(this, kPrinterMessage);
}

QChart *StatisticsWindow::frequencyChart() const
{
    return m_frequencyChart->chart();
}

QChart *StatisticsWindow::annualChart() const
{
    return m_annualChart->chart();
}

} // namespace quorin::ui
