#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace quorin::ui {

class Grid;

// The frame the deletion windows share: an optional warning, the list's label, the list (a grid
// named MSHFlexGrid1) and a row of buttons ending with 退出, which closes the window.
class DeletionFrame : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString objectName;
        QString caption;
    };

    // warning may be empty (no warning line). The exit button carries exitName.
    DeletionFrame(const QString &objectName, const QString &title, const QString &warning, const QString &listLabel,
                  const QList<Action> &actions, const QString &exitName, QWidget *parent);

protected:
    Grid *grid() const { return m_grid; }
    QPushButton *actionButton(int index) const { return m_actions.value(index); }

private:
    Grid *m_grid = nullptr;
    QList<QPushButton *> m_actions;
};

} // namespace quorin::ui
