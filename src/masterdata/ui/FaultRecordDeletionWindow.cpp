#include "masterdata/ui/FaultRecordDeletionWindow.h"

#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "masterdata/FaultDeletion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::ui {

FaultRecordDeletionWindow::FaultRecordDeletionWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_deljl"));
    setWindowTitle(QStringLiteral("删除故障记录"));

    auto *listLabel = new QLabel(QStringLiteral("设备故障记录："), this);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("Command1"));
    auto *removeAll = new QPushButton(QStringLiteral("删除所有"), this);
    removeAll->setObjectName(QStringLiteral("Command3"));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(removeAll);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_grid, &Grid::selectionEnded, this, [this](int row) { selectRecordAt(row); });
    connect(remove, &QPushButton::clicked, this, &FaultRecordDeletionWindow::deleteSelectedRecord);
    connect(removeAll, &QPushButton::clicked, this, &FaultRecordDeletionWindow::deleteAllRecords);
    connect(exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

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
    const int scrolled = m_grid->verticalScrollBar()->value();
    QString message;
    const bool ok = m_grid->bindQuery(QString::fromUtf8(masterdata::kFaultLogStatement), {}, message);
    fitColumns();
    m_grid->verticalScrollBar()->setValue(scrolled);
    m_grid->redraw();
    if (!ok)
        dialogs().message(this, message);
    return ok;
}

void FaultRecordDeletionWindow::fitColumns()
{
    // Wide enough for the heading and the first and last rows only (the last hold the longest
    // numbers): the log may be millions of rows long.
    constexpr int kSampledRows = 50;
    QList<int> sampled;
    for (int row = 1; row < m_grid->rows() && row <= kSampledRows; ++row)
        sampled << row;
    for (int row = std::max(kSampledRows + 1, m_grid->rows() - kSampledRows); row < m_grid->rows(); ++row)
        sampled << row;
    for (int column = 0; column < m_grid->cols(); ++column) {
        int width = m_grid->headingWidth(m_grid->text(0, column));
        // Cells draw their text with a wider margin than headings.
        const int cellMargin = 4 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1);
        for (int row : sampled)
            width = std::max(width, m_grid->fontMetrics().horizontalAdvance(m_grid->text(row, column)) + cellMargin);
        m_grid->setColumnWidth(column, width);
    }
}

void FaultRecordDeletionWindow::selectRecordAt(int row)
{
    m_grid->setSelectWholeRows(true);
    m_grid->setCurrentCell(row, 0);
    bool ok = false;
    const qint64 id = m_grid->text(row, 0).toLongLong(&ok);
    if (row >= 1 && ok)
        m_selected = id;
    else
        m_selected.reset();
}

void FaultRecordDeletionWindow::deleteSelectedRecord()
{
    if (!m_selected) {
        dialogs().message(this, QStringLiteral("请先选择要删除的故障记录"));
        return;
    }
    QString message;
    switch (masterdata::deleteFaultRecord(*m_selected, message)) {
    case masterdata::RecordDeletion::Deleted:
        refreshList();
        dialogs().message(this, QStringLiteral("该记录已删除"));
        return;
    case masterdata::RecordDeletion::NotFound:
        dialogs().message(this, QStringLiteral("该记录不存在或已被删除"));
        return;
    case masterdata::RecordDeletion::Failed:
        dialogs().message(this, message);
        return;
    }
}

void FaultRecordDeletionWindow::deleteAllRecords()
{
    if (!dialogs().confirm(this, QStringLiteral("确定要删除全部故障记录吗？此操作不可恢复。")))
        return;
    QString message;
    if (!masterdata::deleteAllFaultRecords(message)) {
        dialogs().message(this, message);
        return;
    }
    refreshList();
}

} // namespace quorin::ui
