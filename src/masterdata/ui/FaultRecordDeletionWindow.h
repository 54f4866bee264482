#pragma once

#include "masterdata/ui/DeletionFrame.h"

#include <optional>

namespace quorin::ui {

// frm_deljl: the whole fault log; deletes the record highlighted in the grid, or every record.
class FaultRecordDeletionWindow : public DeletionFrame {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frm_deljl";

    explicit FaultRecordDeletionWindow(QWidget *parent = nullptr);

    // The size of its design: the main window's frame opens it at this size.
    QSize sizeHint() const override;

    // The 序号 of the highlighted record (picked by click, drag or keyboard); nothing before the
    // first pick.
    std::optional<qint64> selectedRecord() const { return m_selected; }

    // The widest a column is made for its contents, in pixels; longer cells end in an ellipsis.
    int columnWidthLimit() const;

private:
    bool refreshList();
    void fitColumns();
    void selectRecordAt(int row);
    void deleteSelectedRecord();
    void deleteAllRecords();

    std::optional<qint64> m_selected;
};

} // namespace quorin::ui
