#include "entry/ui/FaultEntryWindow.h"

#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/EditableCombo.h"
#include "widgets/WindowMemory.h"
#include "widgets/Twips.h"
#include "db/TextHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::ui {

FaultEntryWindow::FaultEntryWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("添加故障记录"));

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_date = new QDateEdit(m_frame);
    m_date->setObjectName(QStringLiteral("DTPicker1"));
    m_date->setDisplayFormat(QString::fromLatin1(kDateFormat));
    m_date->setCalendarPopup(true);
    m_shift = new EditableCombo(QStringLiteral("Combo2"), {QStringLiteral("夜班"), QStringLiteral("白班")},
                                QStringLiteral("夜班"), m_frame);
    m_equipment = new EditableCombo(QStringLiteral("Combo3"), {}, QString(), m_frame);
    // The catalogue's names are offered as the name is typed; a new name is typed in full.
    m_faultName = new EditableCombo(QStringLiteral("Text2"), {}, QString(), m_frame);
    m_faultTime = new QLineEdit(m_frame);
    m_faultTime->setObjectName(QStringLiteral("Text1"));
    QStringList counts;
    for (int n = 1; n <= 8; ++n)
        counts << QString::number(n);
    m_count = new EditableCombo(QStringLiteral("Combo1"), counts, QStringLiteral("1"), m_frame);
    // A day's sheet is entered over several sittings: its date and shift come back at the next opening.
    markRemembered(m_date, Remembered::ThisDay);
    markRemembered(m_shift);

    // Two rows of three labelled inputs, as on the paper form.
    auto *fields = new QGridLayout(m_frame);
    const auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), m_frame); };
    fields->addWidget(label("日期："), 0, 0, Qt::AlignRight);
    fields->addWidget(m_date, 0, 1);
    fields->addWidget(label("班别："), 0, 2, Qt::AlignRight);
    fields->addWidget(m_shift, 0, 3);
    fields->addWidget(label("设备编号："), 0, 5, Qt::AlignRight);
    fields->addWidget(m_equipment, 0, 6);
    fields->addWidget(label("故障名称："), 1, 0, Qt::AlignRight);
    fields->addWidget(m_faultName, 1, 1);
    fields->addWidget(label("故障时间："), 1, 2, Qt::AlignRight);
    fields->addWidget(m_faultTime, 1, 3);
    fields->addWidget(label("小时"), 1, 4);
    fields->addWidget(label("故障次数："), 1, 5, Qt::AlignRight);
    fields->addWidget(m_count, 1, 6);
    // The widths of the paper form, as the least each input gets.
    const std::pair<QWidget *, int> widths[] = {{m_date, 1575}, {m_shift, 975},     {m_equipment, 2055},
                                                {m_faultName, 3255}, {m_faultTime, 855}, {m_count, 975}};
    for (const auto &[input, twips] : widths)
        input->setMinimumWidth(twipsToPixelsX(twips, this));
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(3, 1);
    fields->setColumnStretch(6, 2);

    m_add = new QPushButton(QStringLiteral("添加"), this);
    m_add->setObjectName(QStringLiteral("Command1"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("Command2"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("Command3"));
    for (QPushButton *button : {m_add, m_save, m_exit})
        button->setMinimumWidth(twipsToPixelsX(1230, this));

    m_faultTypes = new QListWidget(this);
    m_faultTypes->setObjectName(QStringLiteral("List1"));
    QPalette listColours = m_faultTypes->palette();
    listColours.setColor(QPalette::Base, QColor(128, 255, 255));
    listColours.setColor(QPalette::Text, Qt::black);
    m_faultTypes->setPalette(listColours);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(2);
    buttons->addWidget(m_add);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    buttons->addStretch(3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    layout->addWidget(m_faultTypes, 1);

    connect(m_add, &QPushButton::clicked, this, &FaultEntryWindow::startEntry);
    connect(m_save, &QPushButton::clicked, this, &FaultEntryWindow::saveEntry);
    connect(m_exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    // Picking works in either state; in the viewing state the name box just stays locked.
    connect(m_faultTypes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_faultName->setEditText(item->text()); });

    // Enter is caught before the boxes see it: a box's own Enter would only close its list.
    for (QWidget *input : std::initializer_list<QWidget *>{
             m_date, m_shift, m_equipment, m_faultName, m_faultTime, m_count, m_add, m_save, m_exit})
        input->installEventFilter(this);

    loadLists();
    setEntering(false);
    m_date->setDate(QDate::currentDate());
    resize(sizeHint());
    // The keyboard starts where a day's entry starts.
    m_add->setFocus();
}

bool FaultEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *press = static_cast<QKeyEvent *>(event);
    if (press->key() != Qt::Key_Return && press->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (auto *button = qobject_cast<QPushButton *>(watched)) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (m_save->isEnabled()) {
        m_date->interpretText(); // a date typed but not yet taken by the box
        saveEntry();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QSize FaultEntryWindow::sizeHint() const
{
    return {twipsToPixelsX(12615, this), twipsToPixelsY(8700, this)};
}

void FaultEntryWindow::loadLists()
{
    QString message;
    m_equipment->clear();
    const std::optional<QStringList> numbers = entry::equipmentNumbers(message);
    if (!numbers) {
        dialogs().message(this, message);
        return;
    }
    m_equipment->addItems(*numbers);
    m_equipment->setEditText(QString());

    const std::optional<QStringList> names = entry::faultTypeNames(message);
    if (!names) {
        dialogs().message(this, message);
        return;
    }
    m_faultTypes->addItems(*names);
    m_faultName->setItems(*names);
}

void FaultEntryWindow::setEntering(bool entering)
{
    m_frame->setEnabled(entering);
    m_save->setEnabled(entering);
    m_add->setEnabled(!entering);
}

void FaultEntryWindow::startEntry()
{
    setEntering(true);
    clearForNextRecord();
    // A day's events are entered one after another: start at the equipment.
    m_equipment->setFocus();
}

void FaultEntryWindow::clearForNextRecord()
{
    // Date and shift stay for a run of the same day and shift; the rest describes one event.
    m_faultTime->clear();
    m_faultName->setEditText(QString());
    m_equipment->setEditText(QString());
    m_count->setCurrentIndex(0);
    m_count->setEditText(QStringLiteral("1"));
}

QWidget *FaultEntryWindow::inputFor(entry::EntryField field) const
{
    switch (field) {
    case entry::EntryField::Shift:
        return m_shift;
    case entry::EntryField::Equipment:
        return m_equipment;
    case entry::EntryField::FaultName:
        return m_faultName;
    case entry::EntryField::FaultTime:
        return m_faultTime;
    case entry::EntryField::Count:
        return m_count;
    }
    return m_faultName;
}

void FaultEntryWindow::saveEntry()
{
    const entry::FaultEntryInput input{m_date->date(),           m_shift->currentText(),
                                       m_equipment->chosenText(), m_faultName->chosenText(),
                                       m_faultTime->text(),       m_count->currentText()};
    if (const std::optional<entry::EntryRefusal> refusal = entry::validateFaultEntry(input)) {
        refuse(*refusal);
        return;
    }
    // A number missing from the register is nearly always a typing slip, and its records would
    // escape every later deletion of the equipment: saved only when the user says so.
    QString message;
    const std::optional<bool> registered = entry::isRegisteredEquipment(input.equipment, message);
    if (!registered) {
        dialogs().message(this, message);
        return;
    }
    if (!*registered && !dialogs().confirm(this, entry::unregisteredEquipmentQuestion(input.equipment))) {
        m_equipment->setFocus();
        return;
    }

    const entry::SaveResult result = entry::saveFaultEntry(input);
    switch (result.outcome) {
    case entry::SaveOutcome::Refused:
        refuse(*result.refusal);
        return;
    case entry::SaveOutcome::Failed:
        // Nothing was written; the inputs stay for another try.
        dialogs().message(this, result.message);
        return;
    case entry::SaveOutcome::Saved:
        if (result.catalogueGrew)
            addFaultTypeToList(result.faultName);
        setEntering(false);
        clearForNextRecord();
        m_add->setFocus();
        return;
    }
}

void FaultEntryWindow::refuse(const entry::EntryRefusal &refusal)
{
    dialogs().warning(this, refusal.message);
    inputFor(refusal.field)->setFocus();
}

void FaultEntryWindow::addFaultTypeToList(const QString &name)
{
    int row = 0;
    while (row < m_faultTypes->count() && !listTextLess(name, m_faultTypes->item(row)->text()))
        ++row;
    m_faultTypes->insertItem(row, name);
    m_faultName->insertItem(row, name);
}

} // namespace quorin::ui
