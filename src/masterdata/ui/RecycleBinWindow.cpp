/*
 * Recycle-bin window with three grids: the deletion batches, the rows of the highlighted batch for
 * the table picked in the combo box, and the import batches. refresh reads both batch lists into
 * m_batchList and m_importList, rebuilds the batch and import grids from them and then shows the
 * rows of the selected batch. Grid row r, counted from 1, stands for list entry r − 1, so each
 * list and its grid must be rebuilt together. Restore, empty and undo each call the db layer, show
 * its message and then refresh.
 */
#include "masterdata/ui/RecycleBinWindow.h"

#include "db/DataStore.h"
#include "db/HistorySchema.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorin::ui {

namespace {
// Creates a button owned by parent and carrying the given objectName.
QPushButton *button(const QString &caption, const QString &name, QWidget *parent)
{
    auto *created = new QPushButton(caption, parent);
    created->setObjectName(name);
    return created;
}
} // namespace

RecycleBinWindow::RecycleBinWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("回收站"));

    m_batches = new Grid(this);
    m_batches->setObjectName(QStringLiteral("grid_pc"));
    // Whole-row single selection keeps exactly one highlighted batch, the one restore acts on.
    m_batches->setSelectWholeRows(true);
    m_batches->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("cbo_table"));
    m_rows = new Grid(this);
    m_rows->setObjectName(QStringLiteral("grid_nr"));
    m_imports = new Grid(this);
    m_imports->setObjectName(QStringLiteral("grid_dr"));
    m_imports->setSelectWholeRows(true);
    m_imports->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *restore = button(QStringLiteral("恢复"), QStringLiteral("cmd_restore"), this);
    auto *empty = button(QStringLiteral("清空回收站"), QStringLiteral("cmd_empty"), this);
    auto *undo = button(QStringLiteral("撤销所选导入"), QStringLiteral("cmd_undoimport"), this);
    auto *exit = button(QStringLiteral("退出"), QStringLiteral("cmd_exit"), this);

    auto *rowsHeader = new QHBoxLayout;
    rowsHeader->addWidget(new QLabel(QStringLiteral("批次内容："), this));
    rowsHeader->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addWidget(empty);
    buttons->addStretch();
    buttons->addWidget(undo);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("已删除（最新在前）："), this));
    layout->addWidget(m_batches, 2);
    layout->addLayout(rowsHeader);
    layout->addWidget(m_rows, 3);
    layout->addWidget(new QLabel(QStringLiteral("导入记录（最新在前）："), this));
    layout->addWidget(m_imports, 1);
    layout->addLayout(buttons);

    // A new batch highlight and a new table choice both reload the rows grid.
    connect(m_batches, &Grid::highlightedRowChanged, this, &RecycleBinWindow::showBatchRows);
    connect(m_table, &QComboBox::currentIndexChanged, this, &RecycleBinWindow::showBatchRows);
    connect(restore, &QPushButton::clicked, this, &RecycleBinWindow::restoreBatch);
    connect(empty, &QPushButton::clicked, this, &RecycleBinWindow::emptyBin);
    connect(undo, &QPushButton::clicked, this, &RecycleBinWindow::undoImport);
    connect(exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    refresh();
    resize(760, 620);
}

qint64 RecycleBinWindow::selectedBatch() const
{
    // Rows 1 to size map to m_batchList[row − 1]; any row outside that range gives 0, which every
    // action treats as nothing chosen.
    const int row = m_batches->highlightedRow();
    return row >= 1 && row <= m_batchList.size() ? m_batchList.at(row - 1).id : 0;
}

qint64 RecycleBinWindow::selectedImport() const
{
    // Same mapping as selectedBatch, over m_importList.
    const int row = m_imports->highlightedRow();
    return row >= 1 && row <= m_importList.size() ? m_importList.at(row - 1).id : 0;
}

void RecycleBinWindow::refresh()
{
    const QSqlDatabase database = db::applicationDatabase();
    QString message;
    const auto batches = db::listBinBatches(database, message);
    // Imports are read only after the batches were read, so message holds the first error; on
    // either failure the lists and grids keep their old contents.
    const auto imports = batches ? db::listImportBatches(database, message) : std::nullopt;
    if (!batches || !imports) {
        dialogs().message(this, message);
        return;
    }
    m_batchList = *batches;
    m_importList = *imports;

    // The heading order matches the appendRow order below, with the batch id in column 0.
    db::RecordSet batchRows({QStringLiteral("批次"), QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("工作站"),
                             QStringLiteral("操作"), QStringLiteral("对象"), QStringLiteral("行数")},
                            {});
    for (const db::BinBatchInfo &batch : m_batchList)
        batchRows.appendRow({batch.id, batch.time, batch.user, batch.workstation, batch.operation, batch.object, batch.rows});
    m_batches->bindRecordSet(batchRows);
    db::RecordSet importRows({QStringLiteral("次序"), QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("工作站"),
                              QStringLiteral("文件"), QStringLiteral("导入条数"), QStringLiteral("现存条数")},
                             {});
    for (const db::ImportBatchInfo &import : m_importList)
        importRows.appendRow({import.id, import.time, import.user, import.workstation, import.source, import.records, import.remaining});
    m_imports->bindRecordSet(importRows);
    // The newest deletion is the one a slip of the mouse just made: chosen already.
    if (!m_batchList.isEmpty())
        m_batches->setCurrentCell(1, 0);
    // Also runs on an empty bin, where selectedBatch gives 0 and the rows grid is emptied.
    showBatchRows();
}

void RecycleBinWindow::showBatchRows()
{
    const qint64 batch = selectedBatch();
    const QList<db::BinnedTable> &tables = db::binnedTables();
    QString message;
    // counts is indexed like binnedTables(); without a batch every table is listed with 0 rows.
    const auto counts = batch > 0 ? db::binBatchTableRows(db::applicationDatabase(), batch, message) : std::nullopt;
    {
        // Signals are blocked while the combo is rebuilt, because clear() and addItem change the
        // current index and would otherwise re-enter showBatchRows through currentIndexChanged.
        const QSignalBlocker quiet(m_table);
        // The choice is read before clear() resets the index to −1; max(0, …) turns no choice into
        // the first table.
        const int chosen = std::max(0, m_table->currentIndex());
        m_table->clear();
        for (qsizetype i = 0; i < tables.size(); ++i)
            m_table->addItem(QStringLiteral("%1（%2 行）").arg(QString::fromUtf8(tables[i].table)).arg(counts ? counts->value(i) : 0));
        // The table that holds the batch's rows, unless the user chose another.
        int shown = chosen;
        // Another table is picked only when the chosen one holds no rows of this batch. The loop
        // runs downward and keeps overwriting, so the lowest-index table with rows wins: counts
        // {0, 5, 2} with chosen 0 gives shown 1.
        if (counts && counts->value(chosen) == 0) {
            for (qsizetype i = tables.size() - 1; i >= 0; --i)
                if (counts->value(i) > 0)
                    shown = int(i);
        }
        m_table->setCurrentIndex(shown);
    }
    // Checked after the combo is rebuilt, so the table names still show, with zero counts, when no
    // batch is chosen.
    if (batch <= 0) {
        m_rows->bindRecordSet(db::RecordSet());
        return;
    }
    // A batch may hold a whole log: read lazily by pages.
    const QString table = QString::fromUtf8(tables.value(m_table->currentIndex()).table);
    if (!m_rows->bindQuery(db::binBatchSelection(table, batch), message, db::applicationDatabase()))
        dialogs().message(this, message);
}

void RecycleBinWindow::restoreBatch()
{
    const qint64 batch = selectedBatch();
    if (batch <= 0) {
        dialogs().message(this, QStringLiteral("请先选择要恢复的批次"));
        return;
    }
    const db::BinRestoreResult result = db::restoreBinBatch(db::applicationDatabase(), batch);
    dialogs().message(this, result.message);
    // The list is reloaded after a restore and also after NotFound; any other outcome leaves it as
    // shown.
    if (result.outcome == db::BinRestoreOutcome::Restored || result.outcome == db::BinRestoreOutcome::NotFound)
        refresh();
}

void RecycleBinWindow::emptyBin()
{
    // Checked against the list from the last refresh, not against the database.
    if (m_batchList.isEmpty()) {
        dialogs().message(this, QStringLiteral("回收站是空的"));
        return;
    }
    // The count in the question is also the one from the last refresh.
    if (!dialogs().confirm(this, QStringLiteral("永久删除回收站中的全部 %1 个批次吗？此操作不可恢复。").arg(m_batchList.size())))
        return;
    const db::BinEmptyResult result = db::emptyBin(db::applicationDatabase(), {});
    dialogs().message(this, result.message);
    // Reloaded whatever the outcome.
    refresh();
}

void RecycleBinWindow::undoImport()
{
    const qint64 import = selectedImport();
    if (import <= 0) {
        dialogs().message(this, QStringLiteral("请先选择要撤销的导入"));
        return;
    }
    const db::UndoImportResult result = db::undoImport(db::applicationDatabase(), import);
    // Only an undone import gets restorableSuffix appended to its message; the lists are reloaded
    // in every case, unlike after a restore.
    dialogs().message(this, result.outcome == db::UndoImportOutcome::Undone ? result.message + db::restorableSuffix() : result.message);
    refresh();
}

} // namespace quorin::ui
