#pragma once

#include "inspection/WorkRecords.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorin::ui {

class EditableCombo;

// The form of a work record: date, equipment, fault type, action, result, who and a note. Filled
// from the due list with several pairs at once, it saves one record per pair with the same date,
// action, result and name ("登记" once for a whole finished sheet).
class WorkEntryForm : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kDateBox = "dtp_rq";
    static constexpr const char *kEquipmentBox = "cbo_sbbh";
    static constexpr const char *kFaultTypeBox = "cbo_gzmc";
    static constexpr const char *kActionBox = "cbo_zy";
    static constexpr const char *kResultBox = "cbo_jg";
    static constexpr const char *kByBox = "txt_zxr";
    static constexpr const char *kNoteBox = "txt_bz";
    static constexpr const char *kSaveButton = "cmd_save";
    static constexpr const char *kPendingLabel = "lbl_pending";

    explicit WorkEntryForm(QWidget *parent = nullptr);

    // The lists of the equipment and fault type boxes.
    void setChoices(const QStringList &equipmentNumbers, const QStringList &faultTypes);
    // Fills the form for these pairs (equipment, fault type), dated `date`, action 点检, result 正常.
    void prefill(const QList<std::pair<QString, QString>> &pairs, const QDate &date);

    // The records the form would save: one per prefilled pair, else the one in the boxes.
    QList<inspection::WorkRecord> records() const;
    // The handler of "登记": saves them; false (and the message shown) when refused or failed.
    bool save();

signals:
    void saved(int count);

private:
    QDateEdit *m_date = nullptr;
    EditableCombo *m_equipment = nullptr;
    EditableCombo *m_faultType = nullptr;
    QComboBox *m_action = nullptr;
    QComboBox *m_result = nullptr;
    QLineEdit *m_by = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_pendingLabel = nullptr;
    QPushButton *m_save = nullptr;
    QList<std::pair<QString, QString>> m_pending;
};

} // namespace quorin::ui
