#pragma once

#include "analysis/ui/CycleInputFrames.h"
#include "reliability/ReliabilityRun.h"

#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorin::ui {

class Grid;
class ReliabilityPlotWidget;

// frmreliability: the reliability analysis per fault type. The cycle analysis's inputs plus the cost
// ratio; a sortable result grid; the chosen row's Weibull probability plot and reliability curve;
// printing (banded report with the plots) and export.
class ReliabilityWindow : public QWidget {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmreliability";
    // The described names of its controls, for the tests that press them.
    static constexpr const char *kStartDatePicker = CycleInputFrames::kStartDatePicker;
    static constexpr const char *kEndDatePicker = CycleInputFrames::kEndDatePicker;
    static constexpr const char *kMinIntervalBox = CycleInputFrames::kMinIntervalBox;
    static constexpr const char *kMaintenanceCycleBox = CycleInputFrames::kMaintenanceCycleBox;
    static constexpr const char *kCostRatioBox = "txt_fyb";
    static constexpr const char *kByModelBox = "chk_xh";
    static constexpr const char *kSelectAllEquipmentButton = CycleInputFrames::kSelectAllEquipmentButton;
    static constexpr const char *kEquipmentList = CycleInputFrames::kEquipmentList;
    static constexpr const char *kSelectAllFaultTypesButton = CycleInputFrames::kSelectAllFaultTypesButton;
    static constexpr const char *kFaultTypeList = CycleInputFrames::kFaultTypeList;
    static constexpr const char *kExportButton = "cmd_excel";
    static constexpr const char *kRunButton = "Cmd_ok";
    static constexpr const char *kPrintButton = "Command4";
    static constexpr const char *kExitButton = "Command3";
    static constexpr const char *kProgressBar = "ProBar1";
    static constexpr const char *kResultGrid = "fgrid_kkx";
    static constexpr const char *kWeibullPlot = "pic_weibull";
    static constexpr const char *kReliabilityCurve = "pic_rt";

    explicit ReliabilityWindow(QWidget *parent = nullptr);

    // The handler of "确定".
    void runAnalysis();
    // Sorts the result by a grid column; the same column again turns the order round.
    void sortByColumn(int column);
    // Shows the plots of the result row shown at that grid row (1 = first data row).
    void chooseRow(int gridRow);
    bool isRunning() const { return m_running; }
    const QList<reliability::ReliabilityRow> &rows() const { return m_rows; }
    const reliability::ReliabilityRow *chosenRow() const;
    // The grid row (1 = first data row) of the chosen fault type, 0 when none is chosen.
    int chosenGridRow() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void layOutResultTable(int dataRows);
    void showRows();
    void highlightChosenRow();
    void setRunning(bool running);
    void printResult();
    void exportResult();

    std::unique_ptr<CycleInputFrames> m_inputs;
    QLineEdit *m_costRatio = nullptr;
    QCheckBox *m_byModel = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_exit = nullptr;
    QProgressBar *m_progress = nullptr;
    Grid *m_result = nullptr;
    ReliabilityPlotWidget *m_weibullPlot = nullptr;
    ReliabilityPlotWidget *m_curve = nullptr;
    QList<QGroupBox *> m_frames;

    QList<reliability::ReliabilityRow> m_rows; // as the grid shows them
    reliability::ReliabilityRequest m_request;  // of the run shown
    reliability::ReliabilityResult m_runInfo;   // its parameters (rows live in m_rows)
    qint64 m_chosenNumber = 0;                  // 序号 of the plotted row, 0: none
    int m_sortColumn = 0;
    bool m_sortDescending = false;
    bool m_running = false;
};

} // namespace quorin::ui
