#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace quorin::ui {

class Grid;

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
// Fills the equipment and fault type lists from the program's data, the first equipment selected;
// a list that cannot be read is said in a message over the window.
void fillAnalysisLists(QListWidget *equipment, QListWidget *faultTypes, QWidget *window);

// The result grid: the heading row with its column widths and blank data rows, then the rows' cells.
void layOutResultGrid(Grid *grid, const QStringList &headings, std::span<const int> widthsTwips, int dataRows);
void showResultCells(Grid *grid, const QList<QStringList> &rows);

} // namespace quorin::ui
