#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quorin::ui {

// frmAbout: the program's title and version, the data file in use, the licence, and the
// system-information tool.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
};

} // namespace quorin::ui
