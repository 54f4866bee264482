#pragma once

#include "db/AuditLog.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace quorin::ui {

class Grid;

// frmczrz (操作日志): who changed what, from which workstation, filtered by date, user and
// operation; the filtered rows to a spreadsheet file. It only reads.
class AuditLogWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWindowName = "frmczrz";

    explicit AuditLogWindow(QWidget *parent = nullptr);

    db::AuditFilter filter() const;

private:
    void fillChoices();
    void query();
    void exportRows();

    QCheckBox *m_byDate = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_user = nullptr;
    QComboBox *m_operation = nullptr;
    QLabel *m_count = nullptr;
    Grid *m_grid = nullptr;
};

} // namespace quorin::ui
