/*
 * Builds a fixed-size about window. A grid holds the icon in column 0 over rows 0 to 2, the title,
 * version, description, data file and licence texts down column 1, and a button column spanning
 * column 2. The OK button closes the window through closeChildWindow, and the system-information
 * button hands the window to StartSysInfo.
 */
#include "app/shell/AboutWindow.h"

#include "app/shell/SystemInfo.h"
#include "db/DataStore.h"
#include "widgets/ChildWindow.h"

#include "QuorinVersion.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace quorin::ui {

AboutWindow::AboutWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    const QString title = QString::fromLatin1(version::applicationTitle);
    setWindowTitle(QStringLiteral("关于 ") + title);

    auto *picture = new QLabel(this);
    picture->setObjectName(QString::fromUtf8(kIconPicture));
    // The reader renders the SVG directly at 64×64 rather than scaling a bitmap; if reading fails
    // the pixmap is null and the label shows nothing.
    QImageReader reader(QStringLiteral(":/quorin/icon.svg"));
    reader.setScaledSize(QSize(64, 64));
    picture->setPixmap(QPixmap::fromImage(reader.read()));

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QString::fromUtf8(kTitleLabel));
    QFont titleFont = titleLabel->font();
    // The title is drawn 8 points larger than the label's default font, and bold.
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);

    auto *versionLabel = new QLabel(QStringLiteral("版本 %1.%2.%3").arg(version::major).arg(version::minor).arg(version::revision), this);
    versionLabel->setObjectName(QString::fromUtf8(kVersionLabel));
    auto *description = new QLabel(QStringLiteral("设备维修管理：设备台账、故障登记、故障统计与预防维修周期分析。"), this);
    description->setObjectName(QString::fromUtf8(kDescriptionLabel));
    description->setWordWrap(true);
    // Which file is in use differs between an installed and a portable program; say it.
    auto *dataFile = new QLabel(QStringLiteral("数据文件：%1").arg(db::applicationDatabaseDisplayName()), this);
    dataFile->setObjectName(QString::fromUtf8(kDataFileLabel));
    // Selectable with the mouse so the data file's name can be copied.
    dataFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *licence = new QLabel(QStringLiteral("本程序依照 GNU 通用公共许可证第 3 版或（由您选择的）任何更新版本"
                                              "（GPL-3.0-or-later）发布，不提供任何担保。"),
                               this);
    licence->setObjectName(QString::fromUtf8(kLicenceLabel));
    licence->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::fromUtf8(kOkButton));
    // As the default button, OK is the one Enter presses.
    ok->setDefault(true);
    auto *sysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
    sysInfo->setObjectName(QString::fromUtf8(kSystemInfoButton));
    connect(ok, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    connect(sysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(this); });

    auto *layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(titleLabel, 0, 1);
    layout->addWidget(versionLabel, 1, 1);
    layout->addWidget(description, 2, 1);
    layout->addWidget(dataFile, 3, 1);
    layout->addWidget(licence, 4, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    // The stretch keeps both buttons at the top of their column.
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 5, 1);
    // Column 1, the texts, takes all extra width; the icon and button columns keep their natural
    // widths.
    layout->setColumnStretch(1, 1);
    // Computed after every widget is in the layout: the content's size hint, but never smaller
    // than 420×150.
    setFixedSize(sizeHint().expandedTo(QSize(420, 150)));
}

} // namespace quorin::ui
