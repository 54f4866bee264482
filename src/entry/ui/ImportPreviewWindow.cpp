/*
 * Shows what a CSV fault log would import and writes it only when the user confirms. The
 * constructor reads and analyses the file once and keeps the plan and the optional analysis. The
 * summary, the first rows, the refused rows, the unregistered-equipment choice and the keep-same
 * box are all built from those two. The Import button follows canImport, checked again whenever an
 * equipment option toggles. importRows writes with the user's choices and closes the dialog only
 * on success; importFaultLog asks for the path, runs the dialog modally and reports whether rows
 * were written.
 */
#include "entry/ui/ImportPreviewWindow.h"

#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include "db/DataStore.h"
#include "db/TextHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorin::ui {

namespace {
// Tied to the number of first rows the plan keeps, so the "前N行" label never promises more rows
// than the plan holds.
constexpr int kPreviewRows = entry::ImportPlan::kKeptRows;
// A file of nothing but bad rows must not turn the list into per-row work on the screen.
constexpr int kListedRefusals = 1000;
} // namespace

ImportPreviewWindow::ImportPreviewWindow(const QString &csvPath, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("导入故障记录 - %1").arg(QFileInfo(csvPath).fileName()));
    m_source = QFileInfo(csvPath).fileName();
    m_plan = entry::readFaultLog(csvPath);
    QString message;
    // Analysis runs only on a readable file; otherwise m_analysis stays empty, which later
    // disables Import and leaves out the equipment and duplicate controls.
    if (m_plan.fileError.isEmpty())
        m_analysis = entry::analyseImport(db::applicationDatabase(), m_plan, message);

    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lbl_summary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    QString summary = QStringLiteral("文件编码: %1").arg(m_plan.encoding);
    // Only one outcome is reported: a file error first, then the analysis failure (message is
    // filled only when analyseImport ran), else the counts.
    if (!m_plan.fileError.isEmpty())
        summary += u'\n' + m_plan.fileError;
    else if (!m_analysis)
        summary += u'\n' + message;
    else
        summary += QStringLiteral("\n正确记录: %1 行，错误记录: %2 行，新故障名称: %3 个")
                       .arg(m_plan.rowCount)
                       .arg(m_plan.refusalCount)
                       .arg(m_analysis->newFaultNames.size());
    if (m_analysis && m_analysis->sameAsExisting > 0)
        summary += QStringLiteral("\n与已有记录相同：%1行").arg(m_analysis->sameAsExisting);
    m_summary->setText(summary);

    layout->addWidget(new QLabel(QStringLiteral("前%1行:").arg(kPreviewRows), this));
    m_preview = new Grid(this);
    m_preview->setObjectName(QStringLiteral("grid_preview"));
    // Blanks widen a column to fit its values, not just its heading.
    m_preview->setFormatString(QStringLiteral("  行号  |     日期     |  班次  |  设备编号  |      故障名称      |故障时间|故障次数"));
    // Bounded by both the kept rows and the label's count, whichever is smaller.
    for (qsizetype i = 0; i < m_plan.firstRows.size() && i < kPreviewRows; ++i) {
        const entry::ImportRow &row = m_plan.firstRows.at(i);
        // Cell order must match the column order of the format string set above: line, date,
        // shift, equipment, fault name, time, count.
        m_preview->insertRow(m_preview->rows(),
                             {QString::number(row.line), dateText(row.record.date), row.record.shift,
                              row.record.equipment, row.record.faultName, formatTotal(row.record.faultTime),
                              formatWholeNumber(row.record.count)});
    }
    m_preview->widenColumnsToTexts();
    layout->addWidget(m_preview, 2);

    layout->addWidget(new QLabel(QStringLiteral("错误记录（不导入）:"), this));
    m_refusals = new Grid(this);
    m_refusals->setObjectName(QStringLiteral("grid_refusals"));
    m_refusals->setFormatString(QStringLiteral("  行号  |                          原因                          "));
    for (qsizetype i = 0; i < m_plan.refusals.size() && i < kListedRefusals; ++i)
        m_refusals->insertRow(m_refusals->rows(),
                              {QString::number(m_plan.refusals.at(i).line), m_plan.refusals.at(i).reason});
    // Counts the refusals not listed, whether cut off here or never kept in the plan. Example:
    // refusalCount 1500 with 1200 kept lists 1000 and adds "…另有 500 行".
    if (m_plan.refusalCount > std::min<qint64>(m_plan.refusals.size(), kListedRefusals))
        m_refusals->insertRow(m_refusals->rows(),
                              {QString(), QStringLiteral("…另有 %1 行")
                                              .arg(m_plan.refusalCount - std::min<qint64>(m_plan.refusals.size(), kListedRefusals))});
    m_refusals->widenColumnsToTexts();
    layout->addWidget(m_refusals, 1);

    // Without this group m_addEquipment stays null, which canImport reads as "no choice needed".
    if (m_analysis && !m_analysis->unregisteredEquipment.isEmpty()) {
        auto *group = new QGroupBox(QStringLiteral("未登记的设备编号（%1 个，涉及 %2 行）")
                                        .arg(m_analysis->unregisteredEquipment.size())
                                        .arg(m_analysis->rowsWithUnregisteredEquipment),
                                    this);
        group->setObjectName(QStringLiteral("fra_unregistered"));
        auto *groupLayout = new QVBoxLayout(group);
        auto *numbers = new QLabel(m_analysis->unregisteredEquipment.join(QStringLiteral("、")), group);
        numbers->setObjectName(QStringLiteral("lbl_unregistered"));
        numbers->setWordWrap(true);
        groupLayout->addWidget(numbers);
        // Neither option starts checked, so Import stays disabled until the user picks one; the
        // two share a parent and so exclude each other.
        m_addEquipment = new QRadioButton(QStringLiteral("添加到设备信息（设备名称留空）"), group);
        m_addEquipment->setObjectName(QStringLiteral("opt_add"));
        m_refuseEquipment = new QRadioButton(QStringLiteral("不导入这些设备的记录"), group);
        m_refuseEquipment->setObjectName(QStringLiteral("opt_refuse"));
        groupLayout->addWidget(m_addEquipment);
        groupLayout->addWidget(m_refuseEquipment);
        layout->addWidget(group);
        // Each toggle re-evaluates the button, since the choice is what canImport waits for.
        connect(m_addEquipment, &QRadioButton::toggled, this, &ImportPreviewWindow::updateImportButton);
        connect(m_refuseEquipment, &QRadioButton::toggled, this, &ImportPreviewWindow::updateImportButton);
    }

    // Left unchecked by default, so importRows passes SameAsExisting::Skip unless the user ticks
    // it.
    if (m_analysis && m_analysis->sameAsExisting > 0) {
        // Most often the same file a second time: left out unless the user says otherwise.
        m_keepSame = new QCheckBox(QStringLiteral("仍导入与已有记录相同的行（%1行）").arg(m_analysis->sameAsExisting), this);
        m_keepSame->setObjectName(QStringLiteral("chk_keep_same"));
        layout->addWidget(m_keepSame);
    }

    auto *buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("cmd_import"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmd_cancel"));
    layout->addWidget(buttons);
    // Import goes through importRows, not straight to accept, so a failed write leaves the dialog
    // open.
    connect(m_import, &QPushButton::clicked, this, &ImportPreviewWindow::importRows);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the first state: disabled without an analysis, with zero good rows, or with an
    // undecided equipment choice.
    updateImportButton();
    resize(760, 620);
}

bool ImportPreviewWindow::canImport() const
{
    // A file error, a failed analysis or a file with only refused rows leaves nothing to import.
    if (!m_analysis || m_plan.rowCount == 0)
        return false;
    // The user decides about unregistered equipment; nothing is assumed.
    return !m_addEquipment || m_addEquipment->isChecked() || m_refuseEquipment->isChecked();
}

void ImportPreviewWindow::updateImportButton()
{
    m_import->setEnabled(canImport());
}

void ImportPreviewWindow::importRows()
{
    // Checked again because importRows is public and can be called without the button.
    if (!canImport())
        return;
    // With no group there is no unregistered equipment, so passing Refuse then changes nothing.
    const entry::UnregisteredEquipment choice = m_addEquipment && m_addEquipment->isChecked()
        ? entry::UnregisteredEquipment::Add
        : entry::UnregisteredEquipment::Refuse;
    m_result = entry::writeImport(db::applicationDatabase(), m_plan, choice, m_source,
                                  m_keepSame && m_keepSame->isChecked() ? entry::SameAsExisting::Keep
                                                                        : entry::SameAsExisting::Skip);
    // The outcome is shown on failure too; only success closes the dialog, so the user can retry
    // or cancel.
    dialogs().message(this, entry::importResultText(m_result));
    if (m_result.ok)
        accept();
}

bool importFaultLog(QWidget *parent)
{
    const QString path = dialogs().openFileName(parent, QStringLiteral("导入故障记录"), QDir::homePath(),
                                                QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
    // An empty path means the file dialog was cancelled; no preview is shown.
    if (path.isEmpty())
        return false;
    ImportPreviewWindow window(path, parent);
    window.exec();
    // Only importRows assigns m_result, so a cancelled dialog returns the result as it was
    // constructed.
    return window.result().ok;
}

} // namespace quorin::ui
