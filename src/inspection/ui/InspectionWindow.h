#pragma once

#include "inspection/DueComputation.h"
#include "inspection/DueInspections.h"
#include "inspection/DueParameters.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quorin::ui {

class Grid;

// 点检提示: the inspections due, most urgent first, overdue rows red and today's amber; filters for
// equipment, fault type, horizon and lead time that act as they change; a double-click shows the
// pair's records, newest first. The list is found off the window's thread, so the window answers
// meanwhile. "今天" is given, so that a test sees the same list every day.
class InspectionWindow : public QWidget {
    Q_OBJECT
public:
    // The window's objectName and its key in the shell.
    static constexpr const char *kWindowName = "frm点检提示";
    // The described names of its controls, for the tests that press them.
    static constexpr const char *kEquipmentFilter = "cbo_sb";
    static constexpr const char *kFaultTypeFilter = "cbo_gzlx";
    static constexpr const char *kHorizonBox = "txt_horizon";
    static constexpr const char *kLeadTimeBox = "txt_lead";
    static constexpr const char *kRefreshButton = "cmd_ok";
    static constexpr const char *kPrintButton = "cmd_print";
    static constexpr const char *kExitButton = "cmd_exit";
    static constexpr const char *kDoneButton = "cmd_done";
    static constexpr const char *kDoneDialog = "dlg_done";
    static constexpr const char *kMonitoringBox = "chk_monitor";
    static constexpr const char *kByModelBox = "chk_xh";
    static constexpr const char *kOpenAtStartBox = "chk_auto";
    static constexpr const char *kSummaryLabel = "lbl_summary";
    static constexpr const char *kDueList = "grid_djts";
    static constexpr const char *kHistoryCaption = "lbl_history";
    static constexpr const char *kHistoryGrid = "grid_history";

    explicit InspectionWindow(const QDate &today = QDate::currentDate(), QWidget *parent = nullptr);
    // Shows a list already found for the remembered horizon and lead, every equipment and fault
    // type (the start-up check's), instead of reading it again.
    InspectionWindow(const QDate &today, const inspection::DueResult &found, QWidget *parent = nullptr);

    // The handler of "刷新" (also run when the window opens and when a filter changes): finds the
    // list off the window's thread; listShown() says when it is shown.
    void refresh();
    // True while a list is being found.
    bool isSearching() const { return m_searching; }
    // The handler of "打印": the list as shown, in the preview.
    void printList();
    // Shows the history of a listed row (row 1 is the first data row).
    void showHistory(int row);
    // The handler of "登记完成": the work form for the selected rows, dated today, action 点检; the
    // list is found again once they are saved. The form's dialog, or nothing when no row is selected.
    QDialog *registerDone();

    const QList<inspection::DueRow> &rows() const { return m_rows; }
    inspection::DueParameters parameters() const;

    static inline const QColor kOverdueColour{255, 150, 150};
    static inline const QColor kTodayColour{255, 200, 90};

signals:
    void listShown();

private:
    InspectionWindow(const QDate &today, const std::optional<inspection::DueResult> &found, QWidget *parent);
    void loadFilters();
    void showResult(const inspection::DueResult &result, const inspection::DueParameters &current);

    QDate m_today;
    QComboBox *m_equipment = nullptr;
    QComboBox *m_faultType = nullptr;
    QSpinBox *m_horizon = nullptr;
    QSpinBox *m_lead = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_exit = nullptr;
    QPushButton *m_done = nullptr;
    QCheckBox *m_openAtStart = nullptr;
    QCheckBox *m_monitoring = nullptr;
    QCheckBox *m_byModel = nullptr;
    QLabel *m_summary = nullptr;
    Grid *m_list = nullptr;
    QLabel *m_historyCaption = nullptr;
    Grid *m_history = nullptr;

    quint64 m_search = 0; // the latest search: an older one's answer is dropped
    bool m_searching = false;
    QList<inspection::DueRow> m_rows; // as the list shows them
    inspection::DueParameters m_shown; // what they were found with
};

inline const QString kInspectionWindowName = QString::fromUtf8(InspectionWindow::kWindowName);

} // namespace quorin::ui
