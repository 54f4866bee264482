/*
 * Queries the fault records of a date range and shift and shows them in a grid with their totals,
 * then ranks the range's fault types in a second grid. A successful runQuery stores the filter,
 * the ranked-count text, the totals, the ranked table and every type count as the shown result.
 * The report, both exports and the chart data read only that stored result, so changing the
 * controls afterwards alters nothing printed or exported until the next query. clearResults
 * empties all of it together and emits typesChanged, as runQuery does on success. The record
 * export streams rows from the database while a progress bar runs.
 */
#include "statistics/ui/PeriodTab.h"

#include "widgets/WindowMemory.h"
#include "db/TextHelpers.h"
#include "statistics/ui/ExcelExport.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

PeriodTab::PeriodTab(StatisticsContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    auto *outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("Frame3"));

    QGroupBox *conditions = frame(QStringLiteral("Frame4"), QStringLiteral("查询条件设置"), outer);
    const QDate today = QDate::currentDate();
    m_startDatePicker = new QDateEdit(today, conditions);
    m_startDatePicker->setObjectName(QStringLiteral("Dp_start"));
    m_endDatePicker = new QDateEdit(today, conditions);
    m_endDatePicker->setObjectName(QStringLiteral("dp_end"));
    for (QDateEdit *picker : {m_startDatePicker, m_endDatePicker}) {
        markRemembered(picker);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QString::fromLatin1(kDateFormat));
        picker->setMinimumWidth(120);
    }
    m_shiftCombo = editableCombo(QStringLiteral("Combo2"), shiftChoices(), QStringLiteral("夜班"), conditions);
    // The count is kept as text and converted by rankedCount only when a query ranks the types.
    m_rankedCountBox = new QLineEdit(QStringLiteral("20"), conditions);
    m_rankedCountBox->setObjectName(QStringLiteral("Text3"));
    markRemembered(m_rankedCountBox);
    m_rankedCountBox->setMaximumWidth(60);
    m_queryButton = button(QStringLiteral("Command1"), QStringLiteral("确定"), conditions);
    m_queryButton->setDefault(true);
    m_printButton = button(QStringLiteral("Command3"), QStringLiteral("打印"), conditions);
    m_exportButton = button(QStringLiteral("cmd_excel"), kExportCaption, conditions);
    auto *conditionGrid = new QGridLayout(conditions);
    conditionGrid->addWidget(new QLabel(QStringLiteral("起始时间："), conditions), 0, 0);
    conditionGrid->addWidget(m_startDatePicker, 0, 1);
    conditionGrid->addWidget(new QLabel(QStringLiteral("终止时间："), conditions), 0, 2);
    conditionGrid->addWidget(m_endDatePicker, 0, 3);
    conditionGrid->addWidget(new QLabel(QStringLiteral("班次："), conditions), 1, 0);
    conditionGrid->addWidget(m_shiftCombo, 1, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("统计前："), conditions));
    countRow->addWidget(m_rankedCountBox);
    countRow->addWidget(new QLabel(QStringLiteral("位"), conditions));
    countRow->addStretch();
    conditionGrid->addLayout(countRow, 1, 2, 1, 2);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(m_queryButton);
    m_buttonRow->addWidget(m_printButton);
    m_buttonRow->addWidget(m_exportButton);
    // The button column spans both condition rows in the fifth column.
    conditionGrid->addLayout(m_buttonRow, 0, 4, 2, 1);

    QGroupBox *results = frame(QStringLiteral("Frame7"), QStringLiteral("统计结果"), outer);
    m_recordCountLabel = new QLabel(QStringLiteral("共有记录："), results);
    m_recordCountLabel->setObjectName(QStringLiteral("Label_count"));
    m_totalHoursBox = new QLineEdit(results);
    m_totalHoursBox->setObjectName(QStringLiteral("Text1"));
    m_totalCountBox = new QLineEdit(results);
    m_totalCountBox->setObjectName(QStringLiteral("Text2"));
    for (QLineEdit *box : {m_totalHoursBox, m_totalCountBox})
        box->setReadOnly(true); // results, not inputs
    auto *resultLayout = new QGridLayout(results);
    resultLayout->addWidget(m_recordCountLabel, 0, 0, 1, 2);
    resultLayout->addWidget(new QLabel(QStringLiteral("累计故障时间："), results), 1, 0);
    resultLayout->addWidget(m_totalHoursBox, 1, 1);
    resultLayout->addWidget(new QLabel(QStringLiteral("累计故障次数："), results), 2, 0);
    resultLayout->addWidget(m_totalCountBox, 2, 1);

    // The work is single statements with no steps to count: a bar that cannot move is not shown.
    m_progressBar = new QProgressBar(outer);
    m_progressBar->setObjectName(QStringLiteral("progload"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    // Shown only while exportRecords streams rows, the one task here that reports a percentage.
    m_progressBar->hide();

    m_recordGrid = resultGrid(QStringLiteral("hsfGrid_gzdjb"), nullptr);
    m_rankingGrid = resultGrid(QStringLiteral("flexgrid1"), nullptr);
    QGroupBox *recordFrame = framedGrid(QStringLiteral("Frame5"), QStringLiteral("详细故障记录"), m_recordGrid, outer);
    QGroupBox *rankFrame = framedGrid(QStringLiteral("Frame6"), QStringLiteral("故障频率统计结果"), m_rankingGrid, outer);

    auto *top = new QHBoxLayout;
    top->addWidget(conditions, 3);
    top->addWidget(results, 2);
    auto *grids = new QHBoxLayout;
    grids->addWidget(recordFrame, 3);
    grids->addWidget(rankFrame, 2);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->addLayout(top);
    outerLayout->addLayout(grids, 1);
    auto *tabLayout = new QVBoxLayout(this);
    tabLayout->addWidget(outer);

    connect(m_queryButton, &QPushButton::clicked, this, &PeriodTab::runQuery);
    connect(m_printButton, &QPushButton::clicked, this, &PeriodTab::printRanking);
    connect(m_exportButton, &QPushButton::clicked, this, &PeriodTab::exportRecords);
    m_exportRecords = addExportAction(*m_recordGrid, [this] { exportRecords(); });
    m_exportRanking = addExportAction(*m_rankingGrid, [this] { exportRanking(); });
    // Print and every export start disabled until a query with records succeeds.
    m_printButton->setEnabled(false);
    setExportsEnabled(false);
}

void PeriodTab::setExportsEnabled(bool enabled)
{
    // Only a shown result is exported, so the file always names the period it holds.
    m_exportButton->setEnabled(enabled);
    m_exportRecords->setEnabled(enabled);
    m_exportRanking->setEnabled(enabled);
}

QDate PeriodTab::startDate() const
{
    return m_startDatePicker->date();
}

QDate PeriodTab::endDate() const
{
    return m_endDatePicker->date();
}

void PeriodTab::clearResults()
{
    // Nothing of an earlier query stays beside this one's count: not on the screen, not in a print.
    m_recordGrid->bindRecordSet(db::RecordSet());
    m_rankingGrid->bindRecordSet(db::RecordSet());
    m_totalHoursBox->clear();
    m_totalCountBox->clear();
    m_recordCountLabel->setText(QStringLiteral("共有记录："));
    m_totals = {};
    m_rankedTable = db::RecordSet();
    m_types.clear();
    m_printButton->setEnabled(false);
    setExportsEnabled(false);
    // Lets anything reading shownTypes or rankedTypes pick up the emptied lists.
    emit typesChanged();
}

void PeriodTab::runQuery()
{
    // Only a start after the end is refused. Equal dates query a single day.
    if (m_startDatePicker->date() > m_endDatePicker->date()) {
        dialogs().message(this, QStringLiteral("输入起始日期应小于终止日期！请重新输入"));
        m_startDatePicker->setFocus();
        return;
    }
    // The shift is the box's text as it stands, typed or picked.
    const statistics::PeriodFilter filter{m_startDatePicker->date(), m_endDatePicker->date(), m_shiftCombo->currentText()};
    const QSqlDatabase database = m_context.database();
    QString message;
    std::optional<statistics::PeriodTotals> totals;
    std::optional<QList<statistics::TypeCount>> types;
    bool listed = false;
    {
        BusyScope busy;
        // Three steps run in a chain. The records are bound to the grid, then totals are queried
        // only if that worked, then type counts only if there are records. A failing step leaves
        // its reason in message.
        listed = m_recordGrid->bindQuery(statistics::periodRecordsSelection(filter, db::engineOf(database)), message, database);
        if (listed)
            totals = statistics::periodTotals(database, filter, message);
        if (totals && totals->records > 0)
            types = statistics::faultTypeCounts(database, filter, message);
    }
    // Missing type counts count as a failure only when there were records, since with none they
    // are never queried.
    if (!listed || !totals || (totals->records > 0 && !types)) {
        clearResults();
        dialogs().message(this, message);
        return;
    }
    // Stored before the zero check, so even an empty period becomes the shown filter and
    // ranked-count text.
    m_shownFilter = filter;
    m_shownRankedCountText = m_rankedCountBox->text();
    m_recordGrid->setStriped(true);
    m_recordGrid->redraw();
    m_recordCountLabel->setText(statistics::recordCountCaption(totals->records));
    if (totals->records == 0) {
        clearResults();
        // clearResults resets the label to its bare caption, so the zero count is written again
        // after it.
        m_recordCountLabel->setText(statistics::recordCountCaption(0));
        dialogs().message(this, QStringLiteral("没有此段时间的记录！请重新输入。"));
        m_startDatePicker->setFocus();
        return;
    }
    m_totals = *totals;
    m_totalHoursBox->setText(m_totals.hours + QStringLiteral("小时"));
    m_totalCountBox->setText(m_totals.count + QStringLiteral("次"));
    m_types = *types;
    // rankedTypes later takes the first recordCount() entries of m_types, which relies on this
    // table holding the leading types in the same order.
    m_rankedTable = statistics::rankedFaultTypes(m_types, statistics::rankedCount(m_shownRankedCountText));
    showStriped(*m_rankingGrid, m_rankedTable);
    // Print and export are only enabled here, after a result with records is fully stored.
    m_printButton->setEnabled(true);
    setExportsEnabled(true);
    emit typesChanged();
}

QString PeriodTab::shownPeriodCaption() const
{
    // Built from the shown filter, not the pickers.
    return statistics::chartPeriodCaption(m_shownFilter.start, m_shownFilter.end, m_shownFilter.shift);
}

statistics::StatisticsReport PeriodTab::rankingReport() const
{
    return statistics::faultFrequencyReport(m_shownFilter, m_shownRankedCountText, m_totals, m_rankedTable);
}

void PeriodTab::printRanking()
{
    const statistics::StatisticsReport report = rankingReport();
    m_context.presentReport(report.layout, report.data);
}

void PeriodTab::exportRecords()
{
    const QString what = QStringLiteral("详细故障记录");
    const QString path = askExportPath(this, what);
    if (path.isEmpty())
        return;
    CsvFile file(path);
    QString error;
    if (!file.open(error)) {
        reportExport(this, false, path, error);
        return;
    }
    // The title rows are written before any record, with the shown period and shift.
    for (const CsvRow &row : statistics::exportTitleRows(what, m_shownFilter.start, m_shownFilter.end, m_shownFilter.shift))
        file.writer().writeRow(row);

    // The rows go from the data file to the file one at a time; the tab stays painted and locked.
    ProgressPanel &panel = ProgressPanel::instance();
    // The whole tab is locked while the rows stream. processEvents repaints it and the panel but
    // excludes user input.
    setEnabled(false);
    m_progressBar->setValue(0);
    m_progressBar->show();
    const auto progress = [this, &panel](int percent) {
        m_progressBar->setValue(percent);
        panel.setText(progressText(percent));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString message;
    const bool streamed = statistics::streamPeriodRecords(m_context.database(), m_shownFilter, file.writer(),
                                                          m_totals.records, progress, message);
    m_progressBar->hide();
    panel.setText(QString());
    setEnabled(true);
    // A failed stream with a still-working writer is cancelled with the stream's message. If the
    // writer itself failed, control falls through to commit, whose result and error reportExport
    // shows.
    if (!streamed && file.writer().ok()) {
        file.cancel();
        dialogs().message(this, message);
        return;
    }
    reportExport(this, file.commit(error), path, error);
}

void PeriodTab::exportRanking()
{
    const QString what = QStringLiteral("故障频率统计结果");
    // Exports the stored ranked table, the one the grid shows, under the shown period's title
    // rows.
    exportTable(this, what, statistics::faultTypeRankingTable(m_rankedTable),
                statistics::exportTitleRows(what, m_shownFilter.start, m_shownFilter.end, m_shownFilter.shift));
}

} // namespace quorin::ui
