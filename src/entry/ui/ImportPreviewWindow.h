#pragma once

#include "entry/LogImport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quorin::ui {

class Grid;

// frmImport: what a CSV log would bring in, before anything is written. Shows the encoding, the
// counts, the first rows, every refused row with its line and reason, and the equipment numbers that
// are not registered, for which the user chooses to add them or leave their rows out.
class ImportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Reads and checks the file at once; the database is only read.
    explicit ImportPreviewWindow(const QString &csvPath, QWidget *parent = nullptr);

    bool canImport() const;
    // Writes the good rows (one transaction) and tells the user the outcome; closes on success.
    void importRows();
    const entry::ImportResult &result() const { return m_result; }

private:
    void updateImportButton();

    QString m_source; // the file's name, for the import's batch and audit row
    entry::ImportPlan m_plan;
    std::optional<entry::ImportAnalysis> m_analysis;
    entry::ImportResult m_result;
    QLabel *m_summary = nullptr;
    Grid *m_preview = nullptr;
    Grid *m_refusals = nullptr;
    QRadioButton *m_addEquipment = nullptr;
    QRadioButton *m_refuseEquipment = nullptr;
    QCheckBox *m_keepSame = nullptr;
    QPushButton *m_import = nullptr;
};

// 故障记录 → 导入故障记录…: asks for the file, shows the preview, imports when confirmed. True when
// rows were written.
bool importFaultLog(QWidget *parent);

} // namespace quorin::ui
