/*
 * Builds and reads the input controls and the result grid that both analysis windows share. The
 * lists allow multiple selection and are read back in list order. A select-all button keeps its
 * state in its own caption. The grid is laid out first with headings, column widths and blank
 * rows, and is then filled with cell texts.
 */
#include "analysis/ui/AnalysisInputs.h"

#include "widgets/WindowMemory.h"
#include "analysis/AnalysisLists.h"
#include "db/DataStore.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quorin::ui {

QLabel *hintedLabel(const QString &text, const QString &hint, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    if (!hint.isEmpty())
        label->setToolTip(hint);
    return label;
}

QLineEdit *numberBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setMaximumWidth(70);
    markRemembered(box); // N, the interval, T, the cost ratio
    return box;
}

QListWidget *selectionList(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    // A click toggles one entry; any number may be selected.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    return list;
}

// Texts come back in list order, not in the order they were clicked, so a request's equipment and
// fault types follow the list.
QStringList selectedInListOrder(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            texts << list->item(i)->text();
    }
    return texts;
}

QStringList allInListOrder(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void toggleAllEntries(QListWidget *list, QPushButton *button)
{
    // The caption is the button's state: it records what the button did last.
    const bool selectAll = button->text() == QString::fromUtf8(kSelectAllCaption);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selectAll);
    button->setText(QString::fromUtf8(selectAll ? kResetCaption : kSelectAllCaption));
    if (list->count() > 0)
        list->setCurrentItem(list->item(0), QItemSelectionModel::NoUpdate);
    list->viewport()->update();
}

void fillAnalysisLists(QListWidget *equipment, QListWidget *faultTypes, QWidget *window)
{
    analysis::AnalysisLists lists;
    QString message;
    // When the lists cannot be loaded, the message is shown and both lists stay empty.
    if (!analysis::loadAnalysisLists(db::applicationDatabase(), lists, message)) {
        dialogs().message(window, message);
        return;
    }
    equipment->addItems(lists.equipmentNumbers);
    faultTypes->addItems(lists.faultTypes);
    if (equipment->count() > 0)
        equipment->item(0)->setSelected(true);
}

void layOutResultGrid(Grid *grid, const QStringList &headings, std::span<const int> widthsTwips, int dataRows)
{
    grid->clearCells();
    grid->setCols(int(headings.size()));
    // The extra row is the heading row; the data rows start blank.
    grid->setRows(1 + dataRows);
    for (int c = 0; c < headings.size(); ++c) {
        grid->setText(0, c, headings[c]);
        // widthsTwips must hold at least as many entries as there are headings.
        grid->setColumnWidthTwips(c, widthsTwips[size_t(c)]);
    }
}

void showResultCells(Grid *grid, const QList<QStringList> &rows)
{
    // The row count is set anew, so a shorter result leaves no stale rows; with no rows only the
    // heading row remains.
    grid->setRows(1 + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setText(r + 1, c, rows[r][c]);
    }
    grid->redraw();
}

} // namespace quorin::ui
