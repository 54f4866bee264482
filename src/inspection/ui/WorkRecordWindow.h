#pragma once

#include "inspection/WorkRecords.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace quorin::ui {

class EditableCombo;
class Grid;
class WorkEntryForm;

// 维修作业登记: enters work records, lists them newest first (lazily: the list may be long) under
// filters that act as they change, and deletes the highlighted one.
class WorkRecordWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWindowName = "frm维修作业";
    static constexpr const char *kList = "grid_zy";
    static constexpr const char *kDeleteButton = "cmd_del";
    static constexpr const char *kExitButton = "cmd_exit";
    static constexpr const char *kEquipmentFilter = "cbo_filter_sb";
    static constexpr const char *kFaultTypeFilter = "cbo_filter_gz";
    static constexpr const char *kPeriodBox = "chk_period";
    static constexpr const char *kFromBox = "dtp_from";
    static constexpr const char *kToBox = "dtp_to";
    static constexpr const char *kCountLabel = "lbl_count";

    explicit WorkRecordWindow(QWidget *parent = nullptr);

    WorkEntryForm *form() const { return m_form; }
    inspection::WorkFilter filter() const;
    // Rebinds the list to the filters.
    void refreshList();
    // The handler of "删除": the highlighted record, after a question.
    void deleteHighlighted();

private:
    WorkEntryForm *m_form = nullptr;
    EditableCombo *m_equipmentFilter = nullptr;
    EditableCombo *m_faultTypeFilter = nullptr;
    QCheckBox *m_period = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_count = nullptr;
    Grid *m_list = nullptr;
};

} // namespace quorin::ui
