/*
 * Builds the window that opens for a key with no real window behind it. It carries the key as its
 * objectName, shows a centred notice, and has a button that closes it as a child window.
 */
#include "app/shell/PendingWindow.h"

#include "widgets/ChildWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

PendingWindow::PendingWindow(const QString &name, QWidget *parent) : QWidget(parent)
{
    // The key becomes the objectName, which ShowChildForm uses to place the window and to name its
    // frame and its remembered geometry.
    setObjectName(name);
    setWindowTitle(QStringLiteral("Quorin"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("该功能正在建设中，敬请期待。"), this);
    label->setAlignment(Qt::AlignCenter);
    auto *close = new QPushButton(QStringLiteral("返回"), this);
    connect(close, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    layout->addWidget(label);
    layout->addWidget(close, 0, Qt::AlignCenter);
    resize(360, 160);
}

} // namespace quorin::ui
