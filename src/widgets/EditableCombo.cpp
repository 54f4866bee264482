#include "widgets/EditableCombo.h"

#include "widgets/CandidateListClickThrough.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>

namespace quorin::ui {

EditableCombo::EditableCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box's own completer completes inline, writing the rest of the first match into the
    // text: a user who typed a whole number would save a longer one without noticing.
    QCompleter *offers = completer();
    offers->setCompletionMode(QCompleter::PopupCompletion);
    offers->setCaseSensitivity(Qt::CaseInsensitive);
    offers->setFilterMode(Qt::MatchStartsWith);
    CandidateListClickThrough::install(offers->popup());
}

EditableCombo::EditableCombo(const QString &objectName, const QStringList &items, const QString &text,
                             QWidget *parent)
    : EditableCombo(parent)
{
    setObjectName(objectName);
    addItems(items);
    // On the item when the text is one, so that the wheel and the popup start from it.
    if (const int item = findText(text); item >= 0)
        setCurrentIndex(item);
    setEditText(text);
}

void EditableCombo::setItems(const QStringList &items)
{
    const QString typed = currentText();
    clear();
    addItems(items);
    setEditText(typed);
}

QString EditableCombo::chosenText() const
{
    const QString typed = currentText();
    // Qt::MatchFixedString compares whole texts ignoring letter case.
    const int item = findText(typed.trimmed(), Qt::MatchFixedString);
    return item >= 0 ? itemText(item) : typed;
}

} // namespace quorin::ui
