/*
 * Lays out the frame shared by the deletion windows: an optional wrapped warning, the list's
 * label, a stretching grid, and a right-aligned row of buttons. Action buttons are created in the
 * order given and kept, so subclasses reach them by index. The exit button always comes last.
 */
#include "masterdata/ui/DeletionFrame.h"

#include "widgets/ChildWindow.h"
#include "widgets/Grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

DeletionFrame::DeletionFrame(const QString &objectName, const QString &title, const QString &warning,
                             const QString &listLabel, const QList<Action> &actions, const QString &exitName,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);

    auto *layout = new QVBoxLayout(this);
    if (!warning.isEmpty()) {
        auto *warningLabel = new QLabel(warning, this);
        warningLabel->setWordWrap(true);
        layout->addWidget(warningLabel);
    }
    layout->addWidget(new QLabel(listLabel, this));
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.caption, this);
        button->setObjectName(action.objectName);
        buttons->addWidget(button);
        // Keeps actions' order, so actionButton(i) returns the button for actions[i] and nullptr
        // past the end.
        m_actions << button;
    }
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(exitName);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    // Only the exit button is connected here; subclasses connect the action buttons.
    connect(exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
}

} // namespace quorin::ui
