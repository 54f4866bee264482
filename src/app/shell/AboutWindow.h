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
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmAbout";

    explicit AboutWindow(QWidget *parent = nullptr);
};

} // namespace quorin::ui
