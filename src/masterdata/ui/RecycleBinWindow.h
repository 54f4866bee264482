#pragma once

#include "db/ImportBatches.h"
#include "db/RecycleBin.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;

namespace quorin::ui {

class Grid;

// frmhsz (回收站): the deletions, newest first, each restored whole in one click; the rows of the
// chosen one; emptying the bin after a question; and the imports, each taken back in one step.
class RecycleBinWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWindowName = "frmhsz";

    explicit RecycleBinWindow(QWidget *parent = nullptr);

    // The batch and the import the buttons act on (0: none).
    qint64 selectedBatch() const;
    qint64 selectedImport() const;

private:
    void refresh();
    void showBatchRows();
    void restoreBatch();
    void emptyBin();
    void undoImport();

    Grid *m_batches = nullptr;
    QComboBox *m_table = nullptr;
    Grid *m_rows = nullptr;
    Grid *m_imports = nullptr;
    QList<db::BinBatchInfo> m_batchList;
    QList<db::ImportBatchInfo> m_importList;
};

} // namespace quorin::ui
