#pragma once

#include <QWidget>

namespace quorin::ui {

// Stands in for a window that is still being built.
class PendingWindow : public QWidget {
    Q_OBJECT
public:
    explicit PendingWindow(const QString &name, QWidget *parent = nullptr);
};

} // namespace quorin::ui
