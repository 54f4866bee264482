#pragma once

#include "analysis/CycleStatistics.h"
#include "analysis/ResultSorting.h"
#include "analysis/ui/CycleInputFrames.h"

#include <QList>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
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
    static constexpr const char *kStartDatePicker = CycleInputFrames::kStartDatePicker;
    static constexpr const char *kEndDatePicker = CycleInputFrames::kEndDatePicker;
    static constexpr const char *kMinFrequencyBox = CycleInputFrames::kMinFrequencyBox;
    static constexpr const char *kMinIntervalBox = CycleInputFrames::kMinIntervalBox;
    static constexpr const char *kMaintenanceCycleBox = CycleInputFrames::kMaintenanceCycleBox;
    static constexpr const char *kSelectAllEquipmentButton = CycleInputFrames::kSelectAllEquipmentButton;
    static constexpr const char *kEquipmentList = CycleInputFrames::kEquipmentList;
    static constexpr const char *kSelectAllFaultTypesButton = CycleInputFrames::kSelectAllFaultTypesButton;
    static constexpr const char *kFaultTypeList = CycleInputFrames::kFaultTypeList;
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
    void layOutResultTable(int dataRows);
    void showRows();
    void setRunning(bool running);
    analysis::SortDirection direction() const;
    void printResult();
    void exportResult();

    std::unique_ptr<CycleInputFrames> m_inputs;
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
