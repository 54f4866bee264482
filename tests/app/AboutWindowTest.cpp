/*
 * Checks the about window's labels and buttons, the search for and launch of a system information
 * tool found on PATH, the about frame's fixed size inside the main window's MDI area, and that the
 * program locale makes date pickers Chinese. PathGuard replaces PATH for one test and restores the
 * old value on destruction, so tool lookup sees only the folders the test chooses. Dialogs are
 * recorded rather than shown.
 */
#include "app/shell/AboutWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProgramLocale.h"
#include "app/shell/SystemInfo.h"
#include "app/shell/WindowCatalog.h"

#include "QuorinVersion.h"

#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::ui;

namespace {
// PATH for the test's life.
class PathGuard {
public:
    // The old value is read before the overwrite, so the destructor can put it back even if the
    // test fails midway.
    explicit PathGuard(const QString &path) : m_old(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathGuard() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};
} // namespace

TEST(AboutWindow, TextsAndButtons)
{
    AboutWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("关于 Quorin"));
    EXPECT_EQ(window.findChild<QLabel *>(QString::fromUtf8(ui::AboutWindow::kTitleLabel))->text(), QStringLiteral("Quorin"));
    // The version label is built from version::text, so it follows the build's version without
    // editing the test.
    EXPECT_EQ(window.findChild<QLabel *>(QString::fromUtf8(ui::AboutWindow::kVersionLabel))->text(), QStringLiteral("版本 ") + QString::fromLatin1(version::text));
    EXPECT_EQ(window.findChild<QPushButton *>(QString::fromUtf8(ui::AboutWindow::kOkButton))->text(), QStringLiteral("确定"));
    EXPECT_EQ(window.findChild<QPushButton *>(QString::fromUtf8(ui::AboutWindow::kSystemInfoButton))->text(), QStringLiteral("系统信息(&S)..."));
}

TEST(SystemInfo, WithoutToolSaysUnavailable)
{
    QTemporaryDir empty;
    PathGuard path(empty.path());
    // With PATH naming only an empty folder, no tool is found and the result is an empty path.
    EXPECT_TRUE(findSystemInfoTool().isEmpty());

    test::RecordingDialogs::Installed dialogs;
    AboutWindow window;
    // With no tool found, the press records one message titled with the program name and starts
    // nothing.
    window.findChild<QPushButton *>(QString::fromUtf8(ui::AboutWindow::kSystemInfoButton))->click();
    ASSERT_EQ(dialogs->entries.size(), 1);
    EXPECT_EQ(dialogs->entries.first().text, QStringLiteral("此时系统信息不可用"));
    EXPECT_EQ(dialogs->entries.first().title, QStringLiteral("Quorin"));
}

TEST(SystemInfo, StartsTheFirstToolFoundOnPath)
{
    QTemporaryDir root;
    // A stand-in tool in a folder whose name has a blank: started through a shell, its path would split.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("system info")));
    const QDir bin(root.filePath(QStringLiteral("system info")));
    const QString marker = root.filePath(QStringLiteral("started"));
    const QString toolPath = bin.filePath(QStringLiteral("hardinfo"));
    QFile tool(toolPath);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The script only creates the marker file, with the marker path in single quotes so the shell
    // keeps it whole.
    tool.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    tool.close();
    // The file must be executable by its owner, or lookup and launch would fail.
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The tool's folder comes first, and the system folders follow so that sh and touch can still
    // be found.
    PathGuard path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
    // Names are tried in order: the first is missing, so the second is found and its full path is
    // returned.
    EXPECT_EQ(findSystemInfoTool({QStringLiteral("no-such-tool"), QStringLiteral("hardinfo")}), toolPath);

    // The tool runs apart from the program: its mark comes later, seen as a change of the folder.
    QFileSystemWatcher watcher({root.path()});
    QSignalSpy folderChanged(&watcher, &QFileSystemWatcher::directoryChanged);
    test::RecordingDialogs::Installed dialogs;
    // A successful start records no dialog; a null parent is accepted.
    StartSysInfo(nullptr);
    EXPECT_TRUE(dialogs->entries.isEmpty());
    // The test waits only if the marker is not there yet and no folder change has been seen
    // already.
    if (!QFileInfo::exists(marker) && folderChanged.isEmpty())
        folderChanged.wait(60000); // a generous limit, not a wait
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST(AboutWindow, NamesTheDataFileAndTheLicence)
{
    test::TestDatabase fixture;
    AboutWindow window;
    EXPECT_EQ(window.findChild<QLabel *>(QString::fromUtf8(ui::AboutWindow::kDataFileLabel))->text(),
              QStringLiteral("数据文件：") + QDir::toNativeSeparators(fixture.path()));
    EXPECT_TRUE(window.findChild<QLabel *>(QString::fromUtf8(ui::AboutWindow::kLicenceLabel))->text().contains(QStringLiteral("GPL-3.0-or-later")));
}

TEST(AboutWindow, OpensInAFixedFrameThatDoesNotMaximize)
{
    test::TestDatabase database;
    MainWindow window;
    window.resize(1200, 900);
    window.show();
    // The catalog name opens the about window as the single sub-window of the client area.
    window.openChildWindow(QStringLiteral("frmAbout"));
    const QList<QMdiSubWindow *> frames = window.clientArea()->subWindowList();
    ASSERT_EQ(frames.size(), 1);
    QMdiSubWindow *frame = frames.first();
    // Equal minimum and maximum sizes leave no room to resize the frame, so showMaximized below
    // keeps the designed size.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    const QSize designed = frame->size();
    frame->showMaximized();
    EXPECT_EQ(frame->size(), designed);
}

TEST(ProgramLocale, DatePickersSpeakChineseWhateverTheMachineSays)
{
    // The default locale is saved here and restored at the end, so later tests keep their own.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Forcing US English first shows that applyProgramLocale overrides whatever default the
    // machine sets.
    applyProgramLocale();
    QDateEdit picker;
    picker.setCalendarPopup(true);
    ASSERT_TRUE(picker.calendarWidget());
    EXPECT_EQ(picker.calendarWidget()->locale().name(), QStringLiteral("zh_CN"));
    // monthName(1) is January and dayName(1) is Monday, so both must come back in Chinese.
    EXPECT_EQ(picker.calendarWidget()->locale().monthName(1), QStringLiteral("一月"));
    EXPECT_EQ(picker.calendarWidget()->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    QLocale::setDefault(previous);
}
