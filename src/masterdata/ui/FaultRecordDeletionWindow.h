#pragma once

#include <QWidget>

#include <optional>

namespace quorin::ui {

class Grid;

// frm_deljl: the whole fault log; deletes the record picked in the grid, or every record.
class FaultRecordDeletionWindow : public QWidget {
    Q_OBJECT
public:
    explicit FaultRecordDeletionWindow(QWidget *parent = nullptr);

    // The size of its design: the main window's frame opens it at this size.
    QSize sizeHint() const override;

    // The 序号 picked by the last click; nothing before the first click.
    std::optional<qint64> selectedRecord() const { return m_selected; }

private:
    bool refreshList();
    void fitColumns();
    void selectRecordAt(int row);
    void deleteSelectedRecord();
    void deleteAllRecords();

    Grid *m_grid = nullptr;
    std::optional<qint64> m_selected;
};

} // namespace quorin::ui
