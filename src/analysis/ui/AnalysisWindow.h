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
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmanalogy";
    // The objectNames of its controls, for whoever finds them by name (tests, the help).
    static constexpr const char *kStartDatePicker = "Dp_start";
    static constexpr const char *kEndDatePicker = "dp_end";
    static constexpr const char *kMinFrequencyBox = "txt_minfrq";
    static constexpr const char *kMinIntervalBox = "Text4";
    static constexpr const char *kMaintenanceCycleBox = "Text3";
    static constexpr const char *kSelectAllEquipmentButton = "Command1";
    static constexpr const char *kEquipmentList = "lst_sb";
    static constexpr const char *kSelectAllFaultTypesButton = "Command2";
    static constexpr const char *kFaultTypeList = "lst_gzlx";
    static constexpr const char *kSortKeyCombo = "Combo_sx";
    static constexpr const char *kAscendingButton = "Option1_0";
    static constexpr const char *kDescendingButton = "Option1_1";
    static constexpr const char *kExportButton = "cmd_excel";
    static constexpr const char *kRunButton = "Cmd_ok";
    static constexpr const char *kPrintButton = "Command4";
    static constexpr const char *kExitButton = "Command3";
    static constexpr const char *kProgressBar = "ProBar1";
    static constexpr const char *kResultGrid = "fgrid2";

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

    QDateEdit *m_startDatePicker = nullptr;
    QDateEdit *m_endDatePicker = nullptr;
    QLineEdit *m_minFrequencyBox = nullptr;
    QLineEdit *m_minIntervalBox = nullptr;
    QLineEdit *m_maintenanceCycleBox = nullptr;
    QListWidget *m_equipmentList = nullptr;
    QListWidget *m_faultTypeList = nullptr;
    QPushButton *m_selectAllEquipmentButton = nullptr;
    QPushButton *m_selectAllFaultTypesButton = nullptr;
    QComboBox *m_sortKeyCombo = nullptr;
    QRadioButton *m_ascendingButton = nullptr;
    QRadioButton *m_descendingButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    Grid *m_resultGrid = nullptr;
    QList<QGroupBox *> m_frames;

    QList<analysis::CycleResultRow> m_rows; // as the table shows them
    bool m_blankRowShown = false;           // the table shows blank data rows instead of m_rows
    bool m_running = false;
};

} // namespace quorin::ui
