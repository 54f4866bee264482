/*
 * Builds the three input frames of a fault-cycle run as children of the given window and reads
 * them back into a request. Frame 1 is a grid whose rows go in through addParameterRow and
 * addParameterCheckBox; both share m_nextParameterRow and m_lastParameterBox, so a row a window
 * adds later lands below the others and continues the tab order. Frames 2 and 3 each put a
 * select-all button over a list. The free functions serve a run: a hidden thin progress bar, a
 * callback that moves it and updates the status panel, event processing that keeps the window
 * painted, and a done message that clears itself.
 */
#include "analysis/ui/CycleInputFrames.h"

#include "analysis/AnalysisParameters.h"
#include "analysis/ui/AnalysisInputs.h"
#include "db/TextHelpers.h"
#include "widgets/ProgressPanel.h"
#include "widgets/WindowMemory.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorin::ui {

namespace {

// How long showRunDone leaves its text up before clearing it: 2000 ms, two seconds.
constexpr int kDoneTextMs = 2000;

// Frames 2 and 3: a 全选 button over a list that any number of entries may be picked from.
QGroupBox *listFrame(const QString &title, const char *frameName, const char *buttonName, const char *listName,
                     QPushButton *&button, QListWidget *&list, QWidget *window)
{
    // The frame is parented to the window, which owns it; the button and list come back through
    // the reference parameters, so the caller's members are set as a side effect.
    auto *frame = new QGroupBox(title, window);
    frame->setObjectName(QString::fromUtf8(frameName));
    button = new QPushButton(QString::fromUtf8(kSelectAllCaption), frame);
    button->setObjectName(QString::fromUtf8(buttonName));
    list = selectionList(QString::fromUtf8(listName), frame);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(button);
    // Stretch factor 1 gives the list all spare height, so the button keeps its natural size.
    layout->addWidget(list, 1);
    // The frame is the connection's context, so the connection ends when the frame is destroyed,
    // and with it the captured button and list pointers.
    QObject::connect(button, &QPushButton::clicked, frame, [button, list] { toggleAllEntries(list, button); });
    return frame;
}

} // namespace

CycleInputFrames::CycleInputFrames(QWidget *window, const Hints &hints)
{
    m_parameters = new QGroupBox(QStringLiteral("1.统计参数设置"), window);
    m_parameters->setObjectName(QStringLiteral("Frame1"));
    m_startDatePicker = new QDateEdit(analysis::defaultStartDate(), m_parameters);
    m_startDatePicker->setObjectName(QString::fromUtf8(kStartDatePicker));
    m_endDatePicker = new QDateEdit(QDate::currentDate(), m_parameters);
    m_endDatePicker->setObjectName(QString::fromUtf8(kEndDatePicker));
    for (QDateEdit *picker : {m_startDatePicker, m_endDatePicker}) {
        markRemembered(picker); // the period, as the user left it
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QString::fromLatin1(kDateFormat));
    }
    // With hints.minFrequency false the box stays null; the row for it is then skipped and
    // minFrequencyText falls back to the default text.
    if (hints.minFrequency)
        m_minFrequencyBox = numberBox(QString::fromUtf8(kMinFrequencyBox),
                                      QString::fromLatin1(analysis::kDefaultMinFrequencyText), m_parameters);
    m_minIntervalBox = numberBox(QString::fromUtf8(kMinIntervalBox),
                                 QString::fromLatin1(analysis::kDefaultMinIntervalText), m_parameters);
    m_maintenanceCycleBox = numberBox(QString::fromUtf8(kMaintenanceCycleBox),
                                      QString::fromLatin1(analysis::kDefaultMaintenanceCycleText), m_parameters);
    m_parameterGrid = new QGridLayout(m_parameters);
    m_parameterGrid->addWidget(new QLabel(QStringLiteral("起始时间："), m_parameters), 0, 0);
    // The date pickers span columns 1 and 2 because their rows have no unit label.
    m_parameterGrid->addWidget(m_startDatePicker, 0, 1, 1, 2);
    m_parameterGrid->addWidget(new QLabel(QStringLiteral("终止时间："), m_parameters), 1, 0);
    m_parameterGrid->addWidget(m_endDatePicker, 1, 1, 1, 2);
    // Rows 0 and 1 hold the dates; every later row is placed from this counter.
    m_nextParameterRow = 2;
    if (m_minFrequencyBox)
        addParameterRow(QStringLiteral("频次不低于："), QStringLiteral("故障发生的累积次数"), m_minFrequencyBox,
                        QStringLiteral("次"));
    addParameterRow(QStringLiteral("时间间隔不低于："), hints.minInterval, m_minIntervalBox, QStringLiteral("天"));
    addParameterRow(QStringLiteral("预防维修周期："), hints.maintenanceCycle, m_maintenanceCycleBox, QStringLiteral("天"));

    m_equipmentFrame = listFrame(QStringLiteral("2.选择设备"), "Frame2", kSelectAllEquipmentButton, kEquipmentList,
                                 m_selectAllEquipmentButton, m_equipmentList, window);
    m_typeFrame = listFrame(QStringLiteral("3.选取故障类型"), "Frame3", kSelectAllFaultTypesButton, kFaultTypeList,
                            m_selectAllFaultTypesButton, m_faultTypeList, window);
    // Runs after both frames exist, so both lists are there to fill.
    fillAnalysisLists(m_equipmentList, m_faultTypeList, window);
}

// Only the empty row below the last one carries stretch. With the frequency box present, the calls
// fill rows 2, 3 and 4: each call sets the previously stretched row back to 0, places its widgets
// there, and gives stretch 1 to the next row (3, 4, then 5).
void CycleInputFrames::addParameterRow(const QString &label, const QString &hint, QLineEdit *box, const QString &unit)
{
    // The free space stays below the last row.
    m_parameterGrid->setRowStretch(m_nextParameterRow, 0);
    m_parameterGrid->addWidget(hintedLabel(label, hint, m_parameters), m_nextParameterRow, 0);
    m_parameterGrid->addWidget(box, m_nextParameterRow, 1);
    // Tab goes from box to box down the frame, also to a row added after the lists were made.
    if (m_lastParameterBox)
        QWidget::setTabOrder(m_lastParameterBox, box);
    m_lastParameterBox = box;
    // An empty unit leaves column 2 of that row blank.
    if (!unit.isEmpty())
        m_parameterGrid->addWidget(new QLabel(unit, m_parameters), m_nextParameterRow, 2);
    ++m_nextParameterRow;
    m_parameterGrid->setRowStretch(m_nextParameterRow, 1);
}

// Uses the same stretch and tab-order scheme as addParameterRow, but the widget spans all three
// columns.
void CycleInputFrames::addParameterCheckBox(QWidget *box)
{
    m_parameterGrid->setRowStretch(m_nextParameterRow, 0);
    m_parameterGrid->addWidget(box, m_nextParameterRow, 0, 1, 3);
    if (m_lastParameterBox)
        QWidget::setTabOrder(m_lastParameterBox, box);
    m_lastParameterBox = box;
    ++m_nextParameterRow;
    m_parameterGrid->setRowStretch(m_nextParameterRow, 1);
}

void CycleInputFrames::fillRequest(analysis::CycleAnalysisRequest &request) const
{
    request.startDate = dateText(startDate());
    request.endDate = dateText(endDate());
    // Goes through minFrequencyText rather than the box, so a window without that box still sends
    // the default.
    request.minFrequency = minFrequencyText();
    request.minInterval = minIntervalText();
    request.maintenanceCycle = maintenanceCycleText();
    request.equipmentNumbers = selectedInListOrder(m_equipmentList);
    request.faultTypes = selectedInListOrder(m_faultTypeList);
    request.faultTypeList = allInListOrder(m_faultTypeList);
}

QDate CycleInputFrames::startDate() const
{
    return m_startDatePicker->date();
}

QDate CycleInputFrames::endDate() const
{
    return m_endDatePicker->date();
}

QString CycleInputFrames::minFrequencyText() const
{
    if (!m_minFrequencyBox)
        return QString::fromLatin1(analysis::kDefaultMinFrequencyText);
    return m_minFrequencyBox->text();
}

QString CycleInputFrames::minIntervalText() const
{
    // The raw text, unchecked here; any validation happens wherever the request is used.
    return m_minIntervalBox->text();
}

QString CycleInputFrames::maintenanceCycleText() const
{
    return m_maintenanceCycleBox->text();
}

QProgressBar *runProgressBar(const char *name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromUtf8(name));
    // A range of 0 to 100 matches the percent that showProgressOn's callback passes straight to
    // setValue.
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    bar->hide();
    return bar;
}

std::function<void(int percent)> showProgressOn(QProgressBar *bar)
{
    // Only the bar pointer is captured, so the bar must outlive the returned callback.
    return [bar](int percent) {
        bar->setValue(percent);
        ProgressPanel::instance().setText(progressText(percent));
    };
}

void keepPaintedDuringRun()
{
    // Paint and timer events are handled, but user input is held back until a later processEvents
    // call without this flag, so clicks cannot start a second run in the middle of this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void showRunDone()
{
    ProgressPanel &panel = ProgressPanel::instance();
    const QString done = QString::fromUtf8(analysis::kCycleDoneText);
    panel.setText(done);
    // The panel is the timer's context, so the callback is dropped if the panel is gone; the text
    // is captured by value for the comparison.
    QTimer::singleShot(kDoneTextMs, &panel, [&panel, done] {
        // Clears only if the text is still the done text; if something else, such as a new run's
        // percent, was said during the two seconds, it stays.
        if (panel.text() == done)
            panel.setText(QString());
    });
}

} // namespace quorin::ui
