#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace quorin::ui {

// The input controls the analysis windows share (the cycle analysis and the reliability analysis).

inline constexpr const char *kSelectAllCaption = "全选";
inline constexpr const char *kResetCaption = "重置";

QLabel *hintedLabel(const QString &text, const QString &hint, QWidget *parent);
QLineEdit *numberBox(const QString &name, const QString &text, QWidget *parent);
// A list where a click toggles one entry and any number may be selected.
QListWidget *selectionList(const QString &name, QWidget *parent);
QStringList selectedInListOrder(const QListWidget *list);
QStringList allInListOrder(const QListWidget *list);
// Selects every entry or none; the button's caption (全选 / 重置) records what it did last.
void toggleAllEntries(QListWidget *list, QPushButton *button);

} // namespace quorin::ui
