#include "masterdata/ui/FaultRecordDeletionWindow.h"

#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "masterdata/FaultDeletion.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace quorin::ui {

FaultRecordDeletionWindow::FaultRecordDeletionWindow(QWidget *parent)
    : DeletionFrame(QString::fromUtf8(kWindowName), QStringLiteral("删除故障记录"), QString(),
                    QStringLiteral("设备故障记录："),
                    {{QStringLiteral("Command1"), QStringLiteral("删除")},
                     {QStringLiteral("Command3"), QStringLiteral("删除所有")}},
                    QStringLiteral("Command2"), parent)
{
    // One whole row is highlighted at a time, and every move selects: Ctrl+End or Ctrl+↓ would
    // otherwise move the focus without the highlight. The record to delete is the highlighted
    // one, however the highlight got there (click, drag, arrows, pages, Home/End).
    grid()->setSelectWholeRows(true);
    grid()->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(grid(), &Grid::highlightedRowChanged, this, &FaultRecordDeletionWindow::selectRecordAt);
    connect(actionButton(0), &QPushButton::clicked, this, &FaultRecordDeletionWindow::deleteSelectedRecord);
    connect(actionButton(1), &QPushButton::clicked, this, &FaultRecordDeletionWindow::deleteAllRecords);

    refreshList();
    resize(sizeHint());
}

QSize FaultRecordDeletionWindow::sizeHint() const
{
    return {580, 540};
}

bool FaultRecordDeletionWindow::refreshList()
{
    // The log may be very long: shown lazily, and the view stays where the user was.
    const int scrolled = grid()->verticalScrollBar()->value();
    QString message;
    const bool ok = grid()->bindQuery(masterdata::faultLogSelection(), message, db::applicationDatabase());
    fitColumns();
    grid()->verticalScrollBar()->setValue(scrolled);
    grid()->redraw();
    if (!ok)
        dialogs().message(this, message);
    return ok;
}

int FaultRecordDeletionWindow::columnWidthLimit() const
{
    // About 24 characters: a long shift or fault name must not push the other columns away.
    return 24 * grid()->fontMetrics().averageCharWidth();
}

void FaultRecordDeletionWindow::fitColumns()
{
    // Wide enough for the heading and the first and last rows only (the last hold the longest
    // numbers): the log may be millions of rows long. Cells wider than the limit show an ellipsis
    // and their whole text as a tooltip.
    constexpr int kSampledRows = 50;
    QList<int> sampled;
    for (int row = 1; row < grid()->rows() && row <= kSampledRows; ++row)
        sampled << row;
    for (int row = std::max(kSampledRows + 1, grid()->rows() - kSampledRows); row < grid()->rows(); ++row)
        sampled << row;
    for (int column = 0; column < grid()->cols(); ++column) {
        const int headingWidth = grid()->headingWidth(grid()->text(0, column));
        // Cells draw their text with a wider margin than headings.
        const int cellMargin = 4 * (grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1);
        int cellWidth = 0;
        for (int row : sampled)
            cellWidth = std::max(cellWidth, grid()->fontMetrics().horizontalAdvance(grid()->text(row, column)) + cellMargin);
        grid()->setColumnWidth(column, std::max(headingWidth, std::min(cellWidth, columnWidthLimit())));
    }
}

void FaultRecordDeletionWindow::selectRecordAt(int row)
{
    // The 序号 as the data holds it, not as the cell shows it. A model reset after a deletion
    // clears the highlight without a signal: the deleted record stays picked, and a second press
    // says it is gone.
    const QVariant id = row >= 1 ? grid()->value(row, 0) : QVariant();
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    if (ok && id.isValid() && !id.isNull())
        m_selected = number;
    else
        m_selected.reset();
}

void FaultRecordDeletionWindow::deleteSelectedRecord()
{
    if (!m_selected) {
        dialogs().message(this, QStringLiteral("请先选择要删除的故障记录"));
        return;
    }
    const masterdata::RecordDeletionResult result = masterdata::deleteFaultRecord(*m_selected);
    if (result.outcome == masterdata::RecordDeletion::Deleted)
        refreshList();
    dialogs().message(this, result.message);
}

void FaultRecordDeletionWindow::deleteAllRecords()
{
    if (!dialogs().confirm(this, QStringLiteral("确定要删除全部故障记录吗？（可在回收站恢复）")))
        return;
    const masterdata::CascadeResult result = masterdata::deleteAllFaultRecords();
    if (!result.ok) {
        dialogs().message(this, masterdata::nothingDeletedMessage(result.message));
        return;
    }
    refreshList();
    dialogs().message(this, masterdata::deletedMessage(result.deleted));
}

} // namespace quorin::ui
