/*
 * Holds a work record entry form above a filtered list of records. In the constructor, the
 * equipment numbers and fault types are loaded once and handed to both the form and the two filter
 * boxes. Every filter change, every save of the form and every deletion calls refreshList(). That
 * method turns filter() into a selection and rebinds the grid to it, then shows the count.
 * deleteHighlighted() takes the record id from column 0 of the highlighted row and asks first. It
 * deletes through deleteWorkRecord and then rebinds the list.
 */
#include "inspection/ui/WorkRecordWindow.h"


#include "analysis/AnalysisLists.h"
#include "db/DataStore.h"
#include "db/RecycleBin.h"
#include "db/TextHelpers.h"
#include "inspection/ui/WorkEntryForm.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/EditableCombo.h"
#include "widgets/Grid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

WorkRecordWindow::WorkRecordWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("维修作业登记"));
    resize(900, 640);

    auto *entry = new QGroupBox(QStringLiteral("登记"), this);
    m_form = new WorkEntryForm(entry);
    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->addWidget(m_form);

    m_equipmentFilter = new EditableCombo(QString::fromUtf8(kEquipmentFilter), {}, QString(), this);
    m_faultTypeFilter = new EditableCombo(QString::fromUtf8(kFaultTypeFilter), {}, QString(), this);
    m_period = new QCheckBox(QStringLiteral("日期从"), this);
    m_period->setObjectName(QString::fromUtf8(kPeriodBox));
    // Today is read once, here. By default the period runs from one year back to today.
    const QDate today = QDate::currentDate();
    m_from = new QDateEdit(today.addYears(-1), this);
    m_from->setObjectName(QString::fromUtf8(kFromBox));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QString::fromUtf8(kToBox));
    for (QDateEdit *box : {m_from, m_to}) {
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        // The date boxes start disabled. They only matter once the period box is checked, because
        // filter() ignores them until then.
        box->setEnabled(false);
    }
    m_count = new QLabel(this);
    m_count->setObjectName(QString::fromUtf8(kCountLabel));
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QString::fromUtf8(kDeleteButton));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QString::fromUtf8(kExitButton));

    m_list = new Grid(this);
    m_list->setObjectName(QString::fromUtf8(kList));
    m_list->setSelectWholeRows(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("设备编号："), this));
    filters->addWidget(m_equipmentFilter);
    filters->addWidget(new QLabel(QStringLiteral("故障名称："), this));
    filters->addWidget(m_faultTypeFilter);
    filters->addWidget(m_period);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(m_to);
    filters->addStretch(1);
    filters->addWidget(m_count);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(remove);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(entry);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // If the lists cannot be loaded, no message is shown. The form and the filters keep empty
    // lists and the window still opens.
    analysis::AnalysisLists lists;
    QString message;
    if (analysis::loadAnalysisLists(db::applicationDatabase(), lists, message)) {
        m_form->setChoices(lists.equipmentNumbers, lists.faultTypes);
        m_equipmentFilter->setItems(lists.equipmentNumbers);
        m_faultTypeFilter->setItems(lists.faultTypes);
    }

    // Filters act as they change: the list is lazy, so rebinding it costs one count and a page.
    connect(m_equipmentFilter, &QComboBox::currentTextChanged, this, &WorkRecordWindow::refreshList);
    connect(m_faultTypeFilter, &QComboBox::currentTextChanged, this, &WorkRecordWindow::refreshList);
    // Enabling the dates changes what filter() returns, so the list is rebound at the same moment.
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        refreshList();
    });
    connect(m_from, &QDateEdit::dateChanged, this, &WorkRecordWindow::refreshList);
    connect(m_to, &QDateEdit::dateChanged, this, &WorkRecordWindow::refreshList);
    // Records saved in the form show up in the list straight away.
    connect(m_form, &WorkEntryForm::saved, this, &WorkRecordWindow::refreshList);
    connect(remove, &QPushButton::clicked, this, &WorkRecordWindow::deleteHighlighted);
    connect(back, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    // The first fill happens here, after every connection is made.
    refreshList();
}

inspection::WorkFilter WorkRecordWindow::filter() const
{
    inspection::WorkFilter filter;
    filter.equipmentNo = m_equipmentFilter->chosenText();
    filter.faultType = m_faultTypeFilter->chosenText();
    // Unchecked, from and to stay as WorkFilter defaults, so the period plays no part.
    if (m_period->isChecked()) {
        filter.from = m_from->date();
        filter.to = m_to->date();
    }
    return filter;
}

void WorkRecordWindow::refreshList()
{
    QString message;
    const bool ok = m_list->bindQuery(inspection::workSelection(filter()), message, db::applicationDatabase());
    // Sizes the columns from a sample of 50 rows rather than all of them, which matters for a lazy
    // list that may be long.
    m_list->horizontalHeader()->setResizeContentsPrecision(50);
    m_list->resizeColumnsToContents();
    // Row 0 is the heading, hence the minus one. A heading plus 12 records gives 13 rows and "共 12
    // 条". On failure the label shows the status message instead.
    m_count->setText(ok ? QStringLiteral("共 %1 条").arg(m_list->rows() - 1) : message);
}

void WorkRecordWindow::deleteHighlighted()
{
    // A row below 1 means no data row is highlighted, either nothing or the heading.
    const int row = m_list->highlightedRow();
    if (row < 1) {
        dialogs().message(this, QStringLiteral("请先选择要删除的记录"));
        return;
    }
    // Column 0 holds the record's id. Columns 1 to 4 describe the record for the question and for
    // the final message.
    const qint64 id = m_list->value(row, 0).toLongLong();
    const QString what = QStringLiteral("%1 %2 %3 %4").arg(m_list->text(row, 1), m_list->text(row, 2), m_list->text(row, 3),
                                                           m_list->text(row, 4));
    if (!dialogs().confirm(this, QStringLiteral("删除这条维修作业记录吗？\n%1").arg(what)))
        return;
    QString message;
    if (!inspection::deleteWorkRecord(db::applicationDatabase(), id, message)) {
        dialogs().message(this, message);
        return;
    }
    // The list is rebound before the message, so the deleted row is already gone behind the
    // dialog.
    refreshList();
    dialogs().message(this, QStringLiteral("已删除：%1%2").arg(what, db::restorableSuffix()));
}

} // namespace quorin::ui
