/*
 * Ranks the equipment of a period by fault count and by fault hours, and lists one chosen
 * equipment's fault history. The period comes from the PeriodSource callback, read afresh for each
 * ranking and each history query. The ranking and its dates are kept in m_ranking, m_shownStart
 * and m_shownEnd, so the report and both exports use what was shown rather than what the source
 * returns later. Print and the two export actions stay disabled until a ranking with rows is
 * shown, and print turns itself off after one use. The equipment list is refilled when the user
 * moves the focus into its box.
 */
#include "statistics/ui/EquipmentTab.h"

#include "db/TextHelpers.h"
#include "statistics/ui/ExcelExport.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

EquipmentTab::EquipmentTab(StatisticsContext &context, PeriodSource period, QWidget *parent)
    : QWidget(parent), m_context(context), m_period(std::move(period))
{
    m_byCountGrid = resultGrid(QStringLiteral("dgrid_gzph1"), nullptr);
    m_byHoursGrid = resultGrid(QStringLiteral("dgrid_gzph2"), nullptr);
    QGroupBox *countFrame = framedGrid(QStringLiteral("Frame1"), QStringLiteral("故障次数排名："), m_byCountGrid, this);
    QGroupBox *hoursFrame = framedGrid(QStringLiteral("Frame2"), QStringLiteral("故障时间排名："), m_byHoursGrid, this);

    QGroupBox *periodBox = frame(QStringLiteral("Frame10"), QString(), this);
    m_periodStartLabel = new QLabel(QStringLiteral("查询起始时间："), periodBox);
    m_periodStartLabel->setObjectName(QStringLiteral("lbmsg1"));
    m_periodEndLabel = new QLabel(QStringLiteral("查询终止时间："), periodBox);
    m_periodEndLabel->setObjectName(QStringLiteral("lbmsg2"));
    m_printButton = button(QStringLiteral("cmd_pnt"), QStringLiteral("打印排名"), periodBox);
    // Stays disabled until runRanking shows a ranking whose count table has rows.
    m_printButton->setEnabled(false);
    m_buttonColumn = new QVBoxLayout;
    m_buttonColumn->addWidget(m_printButton);
    auto *periodLayout = new QVBoxLayout(periodBox);
    periodLayout->addWidget(m_periodStartLabel);
    periodLayout->addWidget(m_periodEndLabel);
    periodLayout->addLayout(m_buttonColumn);

    QGroupBox *choice = frame(QStringLiteral("Frame8"), QStringLiteral("单机台历史故障查询"), this);
    m_equipmentCombo = editableCombo(QStringLiteral("Combo3"), {}, QString(), choice);
    m_equipmentCombo->setMinimumWidth(120);
    // Lets eventFilter see the box's focus events, which drive refillEquipmentList.
    m_equipmentCombo->installEventFilter(this);
    QPushButton *accept = button(QStringLiteral("CMD_ACCEPT"), QStringLiteral("确定"), choice);
    auto *choiceLayout = new QGridLayout(choice);
    choiceLayout->addWidget(new QLabel(QStringLiteral("选择设备编号："), choice), 0, 0);
    choiceLayout->addWidget(m_equipmentCombo, 0, 1);
    choiceLayout->addWidget(accept, 1, 1);

    m_historyGrid = resultGrid(QStringLiteral("dgrid_djt"), nullptr);
    QGroupBox *historyFrame = framedGrid(QStringLiteral("Frame9"), QStringLiteral("单机台历史故障"), m_historyGrid, this);

    auto *side = new QVBoxLayout;
    side->addWidget(periodBox);
    side->addWidget(choice);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(countFrame, 2);
    top->addWidget(hoursFrame, 2);
    top->addLayout(side, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(historyFrame, 1);

    connect(m_printButton, &QPushButton::clicked, this, &EquipmentTab::printRanking);
    m_exportByCount = addExportAction(*m_byCountGrid, [this] { exportRanking(false); });
    m_exportByHours = addExportAction(*m_byHoursGrid, [this] { exportRanking(true); });
    // Nothing can be exported before a ranking is shown.
    m_exportByCount->setEnabled(false);
    m_exportByHours->setEnabled(false);
    connect(accept, &QPushButton::clicked, this, &EquipmentTab::showHistory);
}

bool EquipmentTab::eventFilter(QObject *watched, QEvent *event)
{
    // The list is refilled when the user enters the box, not when its own popup hands the focus back
    // (that would wipe the number just picked).
    if (watched == m_equipmentCombo && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus coming back when the window is reactivated is skipped too, so switching back
        // to the application keeps the box's text.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            refillEquipmentList();
    }
    // Never consumes the event: the box still receives its focus.
    return QWidget::eventFilter(watched, event);
}

void EquipmentTab::runRanking()
{
    // The dates are read from the source at this moment, not when the tab was built.
    const auto [start, end] = m_period();
    QString message;
    std::optional<statistics::EquipmentRanking> ranking;
    {
        // The busy state covers only the query. Any message box comes after it ends.
        BusyScope busy;
        ranking = statistics::equipmentRanking(m_context.database(), start, end, message);
    }
    if (!ranking) {
        // On failure the kept ranking is emptied and every output is disabled, so print and export
        // cannot use a ranking that is no longer displayed.
        m_ranking = {};
        m_byCountGrid->bindRecordSet(db::RecordSet());
        m_byHoursGrid->bindRecordSet(db::RecordSet());
        m_printButton->setEnabled(false);
        m_exportByCount->setEnabled(false);
        m_exportByHours->setEnabled(false);
        dialogs().message(this, message);
        return;
    }
    m_ranking = std::move(*ranking);
    // The dates are stored only on success. They are what the report and the export title rows
    // name.
    m_shownStart = start;
    m_shownEnd = end;
    showStriped(*m_byCountGrid, m_ranking.byCount);
    showStriped(*m_byHoursGrid, m_ranking.byHours);
    m_periodStartLabel->setText(QStringLiteral("查询起始时间:  ") + dateText(start));
    m_periodEndLabel->setText(QStringLiteral("查询终止时间:  ") + dateText(end));
    // All three outputs depend on the count table having rows, the hours export included.
    m_printButton->setEnabled(!m_ranking.byCount.isEmpty());
    m_exportByCount->setEnabled(!m_ranking.byCount.isEmpty());
    m_exportByHours->setEnabled(!m_ranking.byCount.isEmpty());
}

void EquipmentTab::refillEquipmentList()
{
    // Clears items and text first, so a failed query leaves the box empty rather than showing a
    // stale list.
    m_equipmentCombo->clear();
    m_equipmentCombo->clearEditText();
    QString message;
    const auto numbers = statistics::equipmentNumbers(m_context.database(), message);
    if (!numbers) {
        dialogs().message(this, message);
        return;
    }
    m_equipmentCombo->addItems(*numbers);
    // addItems on an empty box selects its first item. Resetting the index and the text leaves the
    // box blank, so no number is chosen for the user.
    m_equipmentCombo->setCurrentIndex(-1);
    m_equipmentCombo->clearEditText();
}

void EquipmentTab::showHistory()
{
    const auto [start, end] = m_period();
    QString message;
    // The box's text goes in as it stands, typed or picked, with the period read now from the
    // source.
    if (!m_historyGrid->bindQuery(statistics::equipmentHistorySelection(m_equipmentCombo->currentText(), start, end),
                              message, m_context.database())) {
        dialogs().message(this, message);
        return;
    }
    // Striping and redraw only follow a successful bind. On failure only the message is shown.
    m_historyGrid->setStriped(true);
    m_historyGrid->redraw();
}

statistics::StatisticsReport EquipmentTab::rankingReport() const
{
    // Uses the shown dates and ranking, not the source's current period.
    return statistics::equipmentRankingReport(m_shownStart, m_shownEnd, m_ranking);
}

void EquipmentTab::printRanking()
{
    // Once per ranking shown: entering the tab again ranks anew and allows the next print.
    m_printButton->setEnabled(false);
    const statistics::StatisticsReport report = rankingReport();
    m_context.presentReport(report.layout, report.data);
}

void EquipmentTab::exportRanking(bool byHours)
{
    // The same name titles the file prompt and the title rows.
    const QString what = byHours ? QStringLiteral("故障时间排名") : QStringLiteral("故障次数排名");
    // The equipment rankings cover every shift.
    exportTable(this, what, statistics::equipmentRankingTable(byHours ? m_ranking.byHours : m_ranking.byCount),
                statistics::exportTitleRows(what, m_shownStart, m_shownEnd, QString::fromUtf8(statistics::kAllShifts)));
}

} // namespace quorin::ui
