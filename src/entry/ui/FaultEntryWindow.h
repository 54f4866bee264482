#pragma once

#include "entry/FaultEntry.h"

#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorin::ui {

class EditableCombo;

// frm故障登记: enters fault events into the log; a new fault name joins the catalogue.
// Viewing state: the inputs are locked; 添加 unlocks them (entering state), 保存 locks them again.
class FaultEntryWindow : public QWidget {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frm故障登记";

    explicit FaultEntryWindow(QWidget *parent = nullptr);

    // The size of its design: the main window's frame opens it at this size.
    QSize sizeHint() const override;

protected:
    // Enter on a button presses it; Enter in any box of an open form saves.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadLists();
    void setEntering(bool entering);
    void startEntry();
    void saveEntry();
    QWidget *inputFor(entry::EntryField field) const;
    void refuse(const entry::EntryRefusal &refusal);
    void addFaultTypeToList(const QString &name);
    void clearForNextRecord();

    QGroupBox *m_frame = nullptr;
    QDateEdit *m_date = nullptr;
    EditableCombo *m_shift = nullptr;
    EditableCombo *m_equipment = nullptr;
    EditableCombo *m_faultName = nullptr;
    QLineEdit *m_faultTime = nullptr;
    EditableCombo *m_count = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_exit = nullptr;
    QListWidget *m_faultTypes = nullptr;
};

} // namespace quorin::ui
