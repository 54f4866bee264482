#pragma once

#include "analysis/CycleAnalysisRun.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quorin::ui {

// The inputs of a fault-cycle run, as both analysis windows set them: frame 1 (the period, the
// lowest frequency, the shortest counted interval and the planned cycle), frame 2 (the equipment)
// and frame 3 (the fault types), with the objectNames the windows are known by. A window adds its
// own rows below the cycle inputs (the reliability window its cost ratio).
class CycleInputFrames {
public:
    static constexpr const char *kStartDatePicker = "Dp_start";
    static constexpr const char *kEndDatePicker = "dp_end";
    static constexpr const char *kMinFrequencyBox = "txt_minfrq";
    static constexpr const char *kMinIntervalBox = "Text4";
    static constexpr const char *kMaintenanceCycleBox = "Text3";
    static constexpr const char *kSelectAllEquipmentButton = "Command1";
    static constexpr const char *kEquipmentList = "lst_sb";
    static constexpr const char *kSelectAllFaultTypesButton = "Command2";
    static constexpr const char *kFaultTypeList = "lst_gzlx";

    // What the two hinted labels say in this window.
    struct Hints {
        QString minInterval;
        QString maintenanceCycle;
        // The 频次不低于 box, only where the lowest frequency decides who takes part (the cycle analysis).
        bool minFrequency = true;
    };
    // The frames are children of the window; the lists are filled from the program's data.
    CycleInputFrames(QWidget *window, const Hints &hints);

    // A row below the cycle inputs in frame 1: the hinted label, the box and its unit (may be empty).
    void addParameterRow(const QString &label, const QString &hint, QLineEdit *box, const QString &unit = QString());
    // A check box on a row of its own below them.
    void addParameterCheckBox(QWidget *box);

    // The inputs as typed and picked, into a request (the period, the boxes, both lists).
    void fillRequest(analysis::CycleAnalysisRequest &request) const;

    QGroupBox *parameterFrame() const { return m_parameters; }
    QGroupBox *equipmentFrame() const { return m_equipmentFrame; }
    QGroupBox *faultTypeFrame() const { return m_typeFrame; }
    QDate startDate() const;
    QDate endDate() const;
    // The box's text; the default where the window has no such box.
    QString minFrequencyText() const;
    QString minIntervalText() const;
    QString maintenanceCycleText() const;

private:
    QGroupBox *m_parameters = nullptr;
    QGridLayout *m_parameterGrid = nullptr;
    int m_nextParameterRow = 0;
    QWidget *m_lastParameterBox = nullptr;
    QDateEdit *m_startDatePicker = nullptr;
    QDateEdit *m_endDatePicker = nullptr;
    QLineEdit *m_minFrequencyBox = nullptr;
    QLineEdit *m_minIntervalBox = nullptr;
    QLineEdit *m_maintenanceCycleBox = nullptr;
    QGroupBox *m_equipmentFrame = nullptr;
    QGroupBox *m_typeFrame = nullptr;
    QListWidget *m_equipmentList = nullptr;
    QListWidget *m_faultTypeList = nullptr;
    QPushButton *m_selectAllEquipmentButton = nullptr;
    QPushButton *m_selectAllFaultTypesButton = nullptr;
};

// The thin bar that stands for the result while a run goes on (hidden until then).
QProgressBar *runProgressBar(const char *name, QWidget *parent);
// A run's progress as a window shows it: the bar moves and the status panel says the percent.
std::function<void(int percent)> showProgressOn(QProgressBar *bar);
// Keeps the window painted and the progress moving while a run goes on; every input is locked meanwhile.
void keepPaintedDuringRun();
// The status panel says the run is done, and gives way to an empty panel after a while unless
// something else was said meanwhile.
void showRunDone();

} // namespace quorin::ui
