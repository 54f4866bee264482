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
    // The described names of its controls, for the tests that press them.
    static constexpr const char *kTitleLabel = "lblTitle";
    static constexpr const char *kVersionLabel = "lblVersion";
    static constexpr const char *kDescriptionLabel = "lblDescription";
    static constexpr const char *kDataFileLabel = "lblDataFile";
    static constexpr const char *kLicenceLabel = "lblLicense";
    static constexpr const char *kOkButton = "cmdOK";
    static constexpr const char *kSystemInfoButton = "cmdSysInfo";
    static constexpr const char *kIconPicture = "picIcon";

    explicit AboutWindow(QWidget *parent = nullptr);
};

} // namespace quorin::ui
