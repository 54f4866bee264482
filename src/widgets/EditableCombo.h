#pragma once

#include <QComboBox>

namespace quorin::ui {

// An editable box with a list of known values. Typing offers the values that begin with the
// typed text in a popup; it never extends the typed text on its own, so "A01" stays "A01" even
// when "A010" is in the list. Typed text does not join the list.
class EditableCombo : public QComboBox {
    Q_OBJECT
public:
    explicit EditableCombo(QWidget *parent = nullptr);
    EditableCombo(const QString &objectName, const QStringList &items, const QString &text, QWidget *parent);

    // Replaces the list, keeping the typed text.
    void setItems(const QStringList &items);

    // The value the user means: the list's spelling when the typed text is one of its values
    // (letter case ignored), else the typed text as it is.
    QString chosenText() const;
};

} // namespace quorin::ui
