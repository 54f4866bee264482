/*
 * Shows the due-inspection list with filters, a history pane, and actions to print or to register
 * completed work. Each change of a filter, spin box or check box calls refresh, which saves the
 * parameters and finds the list off the window's thread. A search number ensures that only the
 * latest search's result is shown. m_rows and m_shown hold what is on screen, so printing, history
 * and registration act on the list the user sees, not on the current controls. A result the caller
 * already has can be passed in and shown without searching again.
 */
#include "inspection/ui/InspectionWindow.h"
#include "widgets/WindowMemory.h"
#include "inspection/ui/WorkEntryForm.h"

#include "analysis/AnalysisLists.h"
#include "db/DataStore.h"
#include "db/TextHelpers.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionReport.h"
#include "inspection/InspectionSettings.h"
#include "reports/ui/ReportPreview.h"
#include "widgets/BackgroundTask.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::ui {

namespace {

const QString kAll = QStringLiteral("全部");
// Column widths are measured from at most this many rows.
constexpr int kMeasuredRows = 50;

// Index 0 is always the 全部 entry, which chosenFilter maps to no filter.
QComboBox *filterBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(140);
    box->addItem(kAll);
    return box;
}

// The maximum is the same one the settings clamp to, so a remembered value always fits the box;
// values are narrowed to int.
QSpinBox *daysBox(const QString &name, qint64 value, qint64 maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, int(maximum));
    box->setValue(int(value));
    box->setSuffix(QStringLiteral(" 天"));
    markRemembered(box);
    return box;
}

QStringList chosenFilter(const QComboBox *box)
{
    // Index 0 (全部) or -1 (nothing chosen) gives an empty list, meaning any. Choosing a real entry
    // gives a one-element list holding its text.
    return box->currentIndex() <= 0 ? QStringList() : QStringList{box->currentText()};
}

} // namespace

// This delegating constructor leaves the search to refresh; the next one shows a result it is
// given.
InspectionWindow::InspectionWindow(const QDate &today, QWidget *parent) : InspectionWindow(today, std::nullopt, parent)
{
}

InspectionWindow::InspectionWindow(const QDate &today, const inspection::DueResult &found, QWidget *parent)
    : InspectionWindow(today, std::optional<inspection::DueResult>(found), parent)
{
}

InspectionWindow::InspectionWindow(const QDate &today, const std::optional<inspection::DueResult> &found,
                                   QWidget *parent)
    : QWidget(parent), m_today(today)
{
    setObjectName(kInspectionWindowName);
    setWindowTitle(QStringLiteral("点检提示"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 620);

    // Read once here so the boxes start at the last values; refresh writes them back later.
    const inspection::DueParameters remembered = inspection::rememberedParameters(today);
    m_equipment = filterBox(QString::fromUtf8(kEquipmentFilter), this);
    m_faultType = filterBox(QString::fromUtf8(kFaultTypeFilter), this);
    m_horizon = daysBox(QString::fromUtf8(kHorizonBox), remembered.horizonDays, inspection::kMaxHorizonDays, this);
    m_lead = daysBox(QString::fromUtf8(kLeadTimeBox), remembered.leadDays, inspection::kMaxLeadDays, this);
    m_refresh = new QPushButton(QStringLiteral("刷新"), this);
    m_refresh->setObjectName(QString::fromUtf8(kRefreshButton));
    m_print = new QPushButton(QStringLiteral("打印"), this);
    m_print->setObjectName(QString::fromUtf8(kPrintButton));
    m_done = new QPushButton(QStringLiteral("登记完成"), this);
    m_done->setObjectName(QString::fromUtf8(kDoneButton));
    m_done->setToolTip(QStringLiteral("选中已点检的行，登记为维修作业（可多选）"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QString::fromUtf8(kExitButton));
    m_openAtStart = new QCheckBox(QStringLiteral("启动时有逾期或今日点检项目则自动打开"), this);
    m_openAtStart->setObjectName(QString::fromUtf8(kOpenAtStartBox));
    // Checked before the toggled connection below, so building the window does not rewrite the
    // setting.
    m_openAtStart->setChecked(inspection::openAtStart());
    m_monitoring = new QCheckBox(QStringLiteral("显示未见耗损的项目"), this);
    m_monitoring->setObjectName(QString::fromUtf8(kMonitoringBox));
    m_monitoring->setToolTip(QStringLiteral("这些故障不随使用时间增多，定期点检无助于预防，宜状态监测"));
    m_byModel = new QCheckBox(QStringLiteral("按型号分组"), this);
    m_byModel->setObjectName(QString::fromUtf8(kByModelBox));
    m_byModel->setToolTip(QStringLiteral("每种故障类型按设备型号分别拟合（与可靠性分析的按型号分组相同）"));
    // Set before the refresh connections, so restoring the value starts no search.
    m_byModel->setChecked(remembered.byModel);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QString::fromUtf8(kSummaryLabel));

    m_list = new Grid(this);
    m_list->setObjectName(QString::fromUtf8(kDueList));
    m_list->setSelectWholeRows(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setToolTip(QStringLiteral("双击一行查看该设备该故障的历史记录"));
    m_historyCaption = new QLabel(QStringLiteral("历史记录（双击上表一行）"), this);
    m_historyCaption->setObjectName(QString::fromUtf8(kHistoryCaption));
    m_history = new Grid(this);
    m_history->setObjectName(QString::fromUtf8(kHistoryGrid));
    m_history->setSelectWholeRows(true);
    // Columns fit what the first rows hold; never measured over every row.
    for (Grid *grid : {m_list, m_history})
        grid->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);

    // The choices on one row and the actions on the next: together they fit a 1024-pixel screen,
    // and a label never shares its place with the box before it.
    auto *filters = new QHBoxLayout;
    // Each caption gets a minimum width equal to its size hint, so the row cannot squeeze it; 8
    // pixels separate each pair from the next.
    const auto labelled = [this, filters](const QString &caption, QWidget *input) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(input);
        label->setMinimumWidth(label->sizeHint().width());
        filters->addWidget(label);
        filters->addWidget(input);
        filters->addSpacing(8);
    };
    labelled(QStringLiteral("设备："), m_equipment);
    labelled(QStringLiteral("故障类型："), m_faultType);
    labelled(QStringLiteral("范围："), m_horizon);
    labelled(QStringLiteral("提前："), m_lead);
    filters->addStretch(1);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_monitoring);
    actions->addWidget(m_byModel);
    actions->addStretch(1);
    actions->addWidget(m_refresh);
    actions->addWidget(m_print);
    actions->addWidget(m_done);
    actions->addWidget(m_exit);

    auto *historyPanel = new QWidget(this);
    auto *historyLayout = new QVBoxLayout(historyPanel);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(m_historyCaption);
    historyLayout->addWidget(m_history);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_list);
    split->addWidget(historyPanel);
    // The 3:1 stretch gives the due list three quarters of any extra height.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(actions);
    layout->addWidget(m_summary);
    layout->addWidget(split, 1);
    layout->addWidget(m_openAtStart);

    connect(m_refresh, &QPushButton::clicked, this, &InspectionWindow::refresh);
    connect(m_print, &QPushButton::clicked, this, &InspectionWindow::printList);
    connect(m_done, &QPushButton::clicked, this, &InspectionWindow::registerDone);
    connect(m_exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    // The setting is saved as soon as the box is toggled, not when the window closes.
    connect(m_openAtStart, &QCheckBox::toggled, this, [](bool on) { inspection::setOpenAtStart(on); });
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { showHistory(index.row() + 1); });

    // The filters are filled before their signals are connected, so adding items does not set off
    // a refresh for each one.
    loadFilters();
    // Filters act as they change; the list is found off the window's thread.
    connect(m_equipment, &QComboBox::currentIndexChanged, this, &InspectionWindow::refresh);
    connect(m_faultType, &QComboBox::currentIndexChanged, this, &InspectionWindow::refresh);
    connect(m_horizon, &QSpinBox::valueChanged, this, &InspectionWindow::refresh);
    connect(m_lead, &QSpinBox::valueChanged, this, &InspectionWindow::refresh);
    connect(m_monitoring, &QCheckBox::toggled, this, &InspectionWindow::refresh);
    connect(m_byModel, &QCheckBox::toggled, this, &InspectionWindow::refresh);
    // Both paths end in showResult. With a given result, no search runs and the remembered
    // parameters are not written again.
    if (found)
        showResult(*found, parameters());
    else
        refresh();
}

// Starting from today's defaults keeps every other DueParameters field at its default; only the
// four controls are read.
inspection::DueParameters InspectionWindow::parameters() const
{
    inspection::DueParameters parameters = inspection::defaultDueParameters(m_today);
    parameters.horizonDays = m_horizon->value();
    parameters.leadDays = m_lead->value();
    parameters.showMonitoring = m_monitoring->isChecked();
    parameters.byModel = m_byModel->isChecked();
    return parameters;
}

void InspectionWindow::loadFilters()
{
    analysis::AnalysisLists lists;
    QString message;
    // On failure the filters keep only 全部, and the list still works unfiltered.
    if (!analysis::loadAnalysisLists(db::applicationDatabase(), lists, message)) {
        dialogs().message(this, message);
        return;
    }
    m_equipment->addItems(lists.equipmentNumbers);
    m_faultType->addItems(lists.faultTypes);
}

void InspectionWindow::refresh()
{
    const inspection::DueParameters current = parameters();
    // Saved before the search, so the choices are remembered even if the window closes before the
    // result arrives.
    inspection::rememberParameters(current);
    const inspection::DueFilter filter{chosenFilter(m_equipment), chosenFilter(m_faultType)};
    // Each call takes a new number, and the callback drops any result whose number is no longer
    // m_search. Example: two quick changes start searches 4 and 5; if 4 finishes last, its result
    // is ignored.
    const quint64 search = ++m_search;
    m_searching = true;
    m_summary->setText(QStringLiteral("正在查找点检项目…"));
    // The background work receives only copies (the data file's location, the parameters and the
    // filter), nothing owned by the window.
    const QString location = db::applicationDataFile();
    runInBackground(
        this, [location, current, filter] { return inspection::findDueInspectionsAt(location, current, filter); },
        [this, search, current](const inspection::DueResult &result) {
            if (search != m_search)
                return; // a later change asked again
            m_searching = false;
            showResult(result, current);
            emit listShown();
        });
}

void InspectionWindow::showResult(const inspection::DueResult &result, const inspection::DueParameters &current)
{
    // Cleared first, so a failed search leaves no old rows for printing, history or registration.
    m_rows.clear();
    m_list->clearRowColours();
    m_history->setRows(1);
    if (!result.ok) {
        m_list->setRows(1);
        m_summary->setText(result.message);
        dialogs().message(this, result.message);
        return;
    }
    m_rows = result.rows;
    // m_shown changes only on success, so printing uses the parameters that produced the rows on
    // screen.
    m_shown = current;
    QList<QVariantList> cells;
    for (const inspection::DueRow &row : m_rows) {
        const QStringList texts = row.cells();
        cells << QVariantList(texts.cbegin(), texts.cend());
    }
    m_list->bindRecordSet(db::RecordSet(inspection::dueHeadings(), cells));
    // Colours use the grid's 1-based rows, hence i + 1; upcoming rows keep the default colour.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].status == inspection::DueStatus::Overdue)
            m_list->setRowColour(i + 1, kOverdueColour);
        else if (m_rows[i].status == inspection::DueStatus::Today)
            m_list->setRowColour(i + 1, kTodayColour);
    }
    m_list->resizeColumnsToContents();
    QString summary = QStringLiteral("今天：%1　已逾期 %2 项，今日 %3 项，%4天内 %5 项")
                          .arg(dateText(m_today))
                          .arg(result.count(inspection::DueStatus::Overdue))
                          .arg(result.count(inspection::DueStatus::Today))
                          .arg(current.horizonDays)
                          .arg(result.count(inspection::DueStatus::Upcoming));
    // Pairs hidden while monitoring items are off are still counted in the summary, so the user
    // knows they exist.
    if (result.monitoringPairs > 0 && !current.showMonitoring)
        summary += QStringLiteral("　另有%1项未见耗损的项目宜状态监测").arg(result.monitoringPairs);
    m_summary->setText(summary);
}

void InspectionWindow::printList()
{
    // An empty m_rows covers both a list with nothing due and a failed search.
    if (m_rows.isEmpty()) {
        dialogs().message(this, inspection::kNothingDueMessage);
        return;
    }
    // Uses m_shown, not the current controls, so the report matches the rows on screen.
    const inspection::InspectionReport report = inspection::makeInspectionReport(m_rows, m_shown);
    reports::showReportPreview(report.layout, report.data, this);
}

void InspectionWindow::showHistory(int row)
{
    // A row outside the list is ignored, for example after a failed search has cleared m_rows.
    if (row < 1 || row > m_rows.size())
        return;
    const inspection::DueRow &due = m_rows[row - 1];
    db::RecordSet records;
    QString message;
    if (!inspection::pairHistory(db::applicationDatabase(), due.equipmentNo, due.faultType, records, message)) {
        dialogs().message(this, message);
        return;
    }
    m_history->bindRecordSet(records);
    m_history->resizeColumnsToContents();
    m_historyCaption->setText(QStringLiteral("历史记录：%1　%2（共%3条，最新在前）")
                                  .arg(due.equipmentNo, due.faultType)
                                  .arg(records.recordCount()));
}

} // namespace quorin::ui

namespace quorin::ui {

QDialog *InspectionWindow::registerDone()
{
    QList<std::pair<QString, QString>> pairs;
    QList<int> chosen;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        chosen << index.row();
    // The selection comes in the order it was made; sorting puts the pairs in list order for the
    // form.
    std::sort(chosen.begin(), chosen.end());
    for (const int row : chosen) {
        // Rows beyond m_rows are skipped, so the form only gets pairs that are still listed.
        if (row >= 0 && row < m_rows.size())
            pairs.append({m_rows[row].equipmentNo, m_rows[row].faultType});
    }
    if (pairs.isEmpty()) {
        dialogs().message(this, QStringLiteral("请先选中已完成的点检项目"));
        return nullptr;
    }
    // The dialog is a child of the window and deletes itself when closed; it is returned so
    // callers can reach it while it is open.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QString::fromUtf8(kDoneDialog));
    dialog->setWindowTitle(QStringLiteral("维修作业登记"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new WorkEntryForm(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(form);
    analysis::AnalysisLists lists;
    QString message;
    // If the lists fail to load, the form opens without choices but still prefilled with the
    // selected pairs.
    if (analysis::loadAnalysisLists(db::applicationDatabase(), lists, message))
        form->setChoices(lists.equipmentNumbers, lists.faultTypes);
    form->prefill(pairs, m_today);
    // After a save the dialog closes and the list is searched again, so the new work is taken into
    // account.
    connect(form, &WorkEntryForm::saved, this, [this, dialog] {
        dialog->accept();
        refresh();
    });
    // open() shows the dialog window-modal and returns at once, so this method does not wait for
    // the save.
    dialog->open();
    return dialog;
}

} // namespace quorin::ui
