#pragma once

#include "analysis/CycleStatistics.h"
#include "analysis/ResultSorting.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace quorin::ui {

class Grid;

// frmanalogy: sets up and runs the preventive-maintenance cycle analysis, sorts, exports and
// prints its result.
class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisWindow(QWidget *parent = nullptr);

    // The handler of "确定".
    void RunCycleAnalysis();
    // Re-sorts the result table by the chosen key and direction and repaints the stripes.
    void SortResultTable();
    bool isRunning() const { return m_running; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadLists();
    void layOutResultTable(int dataRows);
    void showRows();
    void setRunning(bool running);
    analysis::SortDirection direction() const;
    void printResult();
    void exportResult();

    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QLineEdit *m_minFrequency = nullptr;
    QLineEdit *m_minInterval = nullptr;
    QLineEdit *m_cycle = nullptr;
    QListWidget *m_equipment = nullptr;
    QListWidget *m_faultTypes = nullptr;
    QPushButton *m_selectEquipment = nullptr;
    QPushButton *m_selectFaultTypes = nullptr;
    QComboBox *m_sortKey = nullptr;
    QRadioButton *m_ascending = nullptr;
    QRadioButton *m_descending = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_exit = nullptr;
    QProgressBar *m_progress = nullptr;
    Grid *m_result = nullptr;
    QList<QGroupBox *> m_frames;

    QList<analysis::CycleResultRow> m_rows; // as the table shows them
    bool m_blankRowShown = false;           // the table shows blank data rows instead of m_rows
    bool m_running = false;
};

} // namespace quorin::ui
