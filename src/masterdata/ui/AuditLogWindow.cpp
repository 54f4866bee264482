/*
 * Builds a read-only window over the audit log, with filter controls, a lazily bound grid, a row
 * count, and export and exit buttons. The constructor fills the user and operation lists before
 * the first query, because filter() reads those lists. filter() turns the controls into a
 * db::AuditFilter that both query() and exportRows() use, so the grid and the exported file apply
 * the same rules. The export writes rows straight from the database, not from the grid.
 */
#include "masterdata/ui/AuditLogWindow.h"

#include "db/CsvWriter.h"
#include "db/DataStore.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/ExportFile.h"
#include "widgets/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

namespace {
// First item of both lists; index 0 means no filter on that column.
const QString kEveryone = QStringLiteral("所有");
} // namespace

AuditLogWindow::AuditLogWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("操作日志"));

    m_byDate = new QCheckBox(QStringLiteral("日期"), this);
    m_byDate->setObjectName(QStringLiteral("chk_date"));
    m_byDate->setChecked(true);
    // The date range opens on the last 30 days up to today, and the date filter is on by default.
    m_from = new QDateEdit(QDate::currentDate().addDays(-30), this);
    m_from->setObjectName(QStringLiteral("Dp_start"));
    m_to = new QDateEdit(QDate::currentDate(), this);
    m_to->setObjectName(QStringLiteral("Dp_end"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("cbo_user"));
    m_operation = new QComboBox(this);
    m_operation->setObjectName(QStringLiteral("cbo_operation"));
    auto *search = new QPushButton(QStringLiteral("查询"), this);
    search->setObjectName(QStringLiteral("cmd_query"));
    auto *exportButton = new QPushButton(kExportCaption, this);
    exportButton->setObjectName(QStringLiteral("cmd_excel"));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("cmd_exit"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbl_count"));
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("grid_rz"));
    m_grid->setSelectWholeRows(true);

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_byDate);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(m_to);
    filters->addWidget(new QLabel(QStringLiteral("用户"), this));
    filters->addWidget(m_user, 1);
    filters->addWidget(new QLabel(QStringLiteral("操作"), this));
    filters->addWidget(m_operation, 1);
    filters->addWidget(search);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_count, 1);
    buttons->addWidget(exportButton);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Unchecking 日期 disables both date fields, and filter() then leaves the range unset.
    connect(m_byDate, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_byDate, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    connect(search, &QPushButton::clicked, this, &AuditLogWindow::query);
    connect(exportButton, &QPushButton::clicked, this, &AuditLogWindow::exportRows);
    connect(exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    // The choices are filled first because query() reads the lists through filter().
    fillChoices();
    query();
    resize(820, 560);
}

db::AuditFilter AuditLogWindow::filter() const
{
    db::AuditFilter chosen;
    if (m_byDate->isChecked()) {
        chosen.from = m_from->date();
        chosen.to = m_to->date();
    }
    // Index 0 is 所有 and an empty list gives -1; neither sets a user filter.
    if (m_user->currentIndex() > 0)
        chosen.user = m_user->currentText();
    if (m_operation->currentIndex() > 0)
        chosen.operation = m_operation->currentText();
    return chosen;
}

void AuditLogWindow::fillChoices()
{
    QString message;
    const QSqlDatabase database = db::applicationDatabase();
    const auto users = db::auditUsers(database, message);
    // Operations are read only when the users were read, so message holds the first failure. On
    // any failure both lists keep their previous items.
    const auto operations = users ? db::auditOperations(database, message) : std::nullopt;
    if (!users || !operations) {
        dialogs().message(this, message);
        return;
    }
    m_user->clear();
    m_user->addItem(kEveryone);
    m_user->addItems(*users);
    m_operation->clear();
    m_operation->addItem(kEveryone);
    m_operation->addItems(*operations);
}

void AuditLogWindow::query()
{
    // A reversed range is refused before any statement runs. With 日期 unchecked, the dates are not
    // compared.
    if (m_byDate->isChecked() && m_from->date() > m_to->date()) {
        dialogs().message(this, QStringLiteral("起始日期不能晚于结束日期"));
        return;
    }
    const db::AuditQuery statement = db::auditQuery(filter());
    QString message;
    // The log grows without end: shown lazily, page by page.
    if (!m_grid->bindQuery(statement.text, statement.values, message, db::applicationDatabase())) {
        dialogs().message(this, message);
        return;
    }
    m_count->setText(QStringLiteral("共 %1 条").arg(m_grid->rows() - 1));
}

void AuditLogWindow::exportRows()
{
    // An empty path means the user cancelled the choice.
    const QString path = askExportPath(this, QStringLiteral("操作日志"));
    if (path.isEmpty())
        return;
    CsvFile file(path);
    QString error;
    bool written = file.open(error);
    if (written) {
        QString message;
        // Rows follow the filter controls as they stand when the button is pressed, which may
        // differ from the last 查询.
        written = db::writeAuditCsv(db::applicationDatabase(), filter(), file.writer(), message);
        if (!written) {
            // A failed write cancels the file, and the write's message becomes the reported error.
            // Otherwise the commit decides the result.
            file.cancel();
            error = message;
        } else {
            written = file.commit(error);
        }
    }
    // Runs for every chosen path, reporting either success or the error from the open, write or
    // commit step.
    reportExport(this, written, path, error);
}

} // namespace quorin::ui
