/*
 * Gives one work record form that can also save a whole set of due pairs at once. prefill() with
 * two or more pairs stores them as pending, locks the equipment and fault type boxes and lists the
 * pairs in a label. records() then turns the shared fields into one record per pending pair, or
 * into one record from the boxes when nothing is pending. save() checks every record before
 * writing any of them, writes them in one call and then returns the form to single entry. It tells
 * listeners how many records went through saved(count).
 */
#include "inspection/ui/WorkEntryForm.h"

#include "db/DataStore.h"
#include "db/MaintenanceSchema.h"
#include "widgets/Dialogs.h"
#include "widgets/EditableCombo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

WorkEntryForm::WorkEntryForm(QWidget *parent) : QWidget(parent)
{
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QString::fromUtf8(kDateBox));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_equipment = new EditableCombo(QString::fromUtf8(kEquipmentBox), {}, QString(), this);
    m_faultType = new EditableCombo(QString::fromUtf8(kFaultTypeBox), {}, QString(), this);
    m_action = new QComboBox(this);
    m_action->setObjectName(QString::fromUtf8(kActionBox));
    m_action->addItems(db::workActions());
    m_result = new QComboBox(this);
    m_result->setObjectName(QString::fromUtf8(kResultBox));
    m_result->addItems(db::workResults());
    m_by = new QLineEdit(this);
    m_by->setObjectName(QString::fromUtf8(kByBox));
    m_note = new QLineEdit(this);
    m_note->setObjectName(QString::fromUtf8(kNoteBox));
    m_pendingLabel = new QLabel(this);
    m_pendingLabel->setObjectName(QString::fromUtf8(kPendingLabel));
    m_pendingLabel->setWordWrap(true);
    m_pendingLabel->hide();
    m_save = new QPushButton(QStringLiteral("登记"), this);
    m_save->setObjectName(QString::fromUtf8(kSaveButton));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("日期:"), m_date);
    fields->addRow(QStringLiteral("设备编号:"), m_equipment);
    fields->addRow(QStringLiteral("故障名称:"), m_faultType);
    fields->addRow(QStringLiteral("作业:"), m_action);
    fields->addRow(QStringLiteral("结果:"), m_result);
    fields->addRow(QStringLiteral("执行人:"), m_by);
    fields->addRow(QStringLiteral("备注:"), m_note);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(m_pendingLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // The usual result of each action is proposed; the user may pick another.
    connect(m_action, &QComboBox::currentTextChanged, this, [this](const QString &action) {
        // Proposes the action's usual result each time the action changes. prefill() relies on
        // this order: it sets the action first and the result after, so its own result wins.
        m_result->setCurrentText(inspection::defaultResult(action));
    });
    connect(m_save, &QPushButton::clicked, this, &WorkEntryForm::save);
    // addItems ran before the connection existed, so the first action's result is proposed here by
    // hand.
    m_result->setCurrentText(inspection::defaultResult(m_action->currentText()));
}

void WorkEntryForm::setChoices(const QStringList &equipmentNumbers, const QStringList &faultTypes)
{
    m_equipment->setItems(equipmentNumbers);
    m_faultType->setItems(faultTypes);
}

void WorkEntryForm::prefill(const QList<std::pair<QString, QString>> &pairs, const QDate &date)
{
    m_date->setDate(date);
    // The action is set before the result because changing the action makes the lambda above
    // overwrite the result.
    m_action->setCurrentText(QString::fromUtf8(db::kWorkInspection));
    m_result->setCurrentText(QString::fromUtf8(db::kResultSound));
    // A single pair is not kept as pending. It goes into the boxes instead and stays editable. An
    // empty list leaves the boxes as they were and enabled.
    m_pending = pairs.size() > 1 ? pairs : QList<std::pair<QString, QString>>();
    const bool several = !m_pending.isEmpty();
    m_equipment->setEnabled(!several);
    m_faultType->setEnabled(!several);
    if (pairs.size() == 1) {
        m_equipment->setCurrentText(pairs.first().first);
        m_faultType->setCurrentText(pairs.first().second);
    }
    if (several) {
        QStringList names;
        for (const auto &[equipment, faultType] : m_pending)
            names << QStringLiteral("%1 %2").arg(equipment, faultType);
        // For example, the pairs (A001, F1) and (A002, F2) give "待登记 2 项：A001 漏油" style text, here
        // "待登记 2 项：A001 F1；A002 F2".
        m_pendingLabel->setText(QStringLiteral("待登记 %1 项：%2").arg(m_pending.size()).arg(names.join(QStringLiteral("；"))));
    }
    m_pendingLabel->setVisible(several);
}

QList<inspection::WorkRecord> WorkEntryForm::records() const
{
    // Date, action, result, who and note are the same for every record this call returns.
    inspection::WorkRecord shared;
    shared.date = m_date->date();
    shared.action = m_action->currentText();
    shared.result = m_result->currentText();
    shared.by = m_by->text();
    shared.note = m_note->text();
    QList<inspection::WorkRecord> records;
    // With nothing pending, the single record takes its pair from the boxes' chosen text.
    if (m_pending.isEmpty()) {
        shared.equipmentNo = m_equipment->chosenText();
        shared.faultType = m_faultType->chosenText();
        records << shared;
        return records;
    }
    // Each pending pair gets its own copy of the shared fields, in prefill order.
    for (const auto &[equipment, faultType] : m_pending) {
        inspection::WorkRecord record = shared;
        record.equipmentNo = equipment;
        record.faultType = faultType;
        records << record;
    }
    return records;
}

bool WorkEntryForm::save()
{
    const QList<inspection::WorkRecord> toSave = records();
    QString message;
    // Every record is checked before anything is written. If the third of three is refused, none
    // are saved, and only the first refusal is shown.
    for (const inspection::WorkRecord &record : toSave) {
        if (const std::optional<QString> refusal = inspection::workRecordRefusal(record)) {
            dialogs().warning(this, *refusal);
            return false;
        }
    }
    if (!inspection::addWorkRecords(db::applicationDatabase(), toSave, message)) {
        dialogs().message(this, message);
        return false;
    }
    // Leaves pending mode so that the next entry is a single one. Date, action, result and who are
    // kept for it, and only the note is cleared.
    m_pending.clear();
    m_pendingLabel->hide();
    m_equipment->setEnabled(true);
    m_faultType->setEnabled(true);
    m_note->clear();
    // The count is the number of records written. Three pending pairs give saved(3).
    emit saved(int(toSave.size()));
    return true;
}

} // namespace quorin::ui
