/*
 * Tests the main window shell: its caption, menu tree and status panels, the one-child-at-a-time
 * rule for MDI children and where each child is placed, closing, help launching, the command-line
 * data file, and the background picture. Child windows are opened through
 * MainWindow::openChildWindow by key, and closed sub-windows only leave the MDI area once deferred
 * deletes are delivered, which openChildren does. Tests that open real windows first make a
 * TestDatabase and install RecordingDialogs, so forms have data and no modal dialog blocks. Global
 * hooks such as the URL opener, help file path and viewer program are swapped in and restored at
 * the end, and ProgressPanel is a shared instance whose text is cleared after use. Placement sizes
 * are in twips and converted to pixels for comparison.
 */
#include "app/shell/BackgroundArea.h"
#include "app/shell/ChildPlacement.h"
#include "app/shell/CommandLine.h"
#include "app/shell/HelpLauncher.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuTable.h"
#include "app/shell/ShowChildForm.h"
#include "app/shell/WindowCatalog.h"
#include "widgets/ProgressPanel.h"
#include "widgets/Twips.h"

#include "db/DataStore.h"

#include "QuorinVersion.h"

#include "support/RecordingDialogs.h"
#include "support/RestoreGuard.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <memory>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QPointer>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>

#include "widgets/PrintShortcut.h"
#include "widgets/WindowMemory.h"

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::ui;

namespace {
// Closed sub-windows are deleted later, so deferred deletes are flushed first; without this a
// closed child would still be counted.
QList<QMdiSubWindow *> openChildren(MainWindow &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.clientArea()->subWindowList();
}

// A child busy with work: it refuses to close while `busy` is set.
class BusyChild : public QWidget {
public:
    bool busy = true;

protected:
    // Accepting the event only when not busy makes close() on the main window fail while work is
    // pending.
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!busy); }
};
} // namespace

TEST(MainWindow, CaptionMenuTreeAndStatusBar)
{
    MainWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("MDIForm1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorin Ver ") + QString::fromLatin1(version::text));

    QStringList tree;
    // Flattens the menu bar into lines "objectName=text", commands indented by two spaces and
    // separators shown as "-", so the whole tree is compared in one assertion.
    for (QAction *top : window.menuBar()->actions()) {
        tree << top->menu()->objectName() + u'=' + top->text();
        for (QAction *command : top->menu()->actions())
            tree << QStringLiteral("  ") + command->objectName() + u'=' + (command->isSeparator() ? QStringLiteral("-") : command->text());
    }
    const QStringList expected = {
        "mnu_sb=设备信息(&S)", "  mnu_add=添加设备", "  mnu_delsb=删除设备", "  hs=-", "  mnu_hsz=回收站", "  mnu_czrz=操作日志",
        "  sep_data=-", "  mnu_backup=数据备份…", "  mnu_restore=数据恢复…", "  sep_exit=-", "  mnu_exit=退出",
        "mnu_1=故障记录(&J)", "  mnu_addjl=添加故障记录", "  mnu_deljl=删除故障记录", "  cl=-", "  mnu_gzedit=删除故障类型",
        "  mnu_import=导入故障记录…",
        "mnu_tj0=故障统计(&T)", "  mnu_tj=故障统计",
        "mnu_fx=故障分析(&F)", "  mnu_yuce=点检周期预测", "  mnu_kkx=可靠性分析", "  mnu_djbb=点检项目报表", "  mnu_zydj=维修作业登记",
        "  mnu_djts=点检提示",
        "mnu_hlp=帮助(&H)", "  mnuhelp=使用帮助", "  mnu_about=关于",
    };
    EXPECT_EQ(tree, expected);
    EXPECT_TRUE(window.findChild<QAction *>(QStringLiteral("mnu_djbb"))->isEnabled());
    EXPECT_TRUE(window.findChild<QAction *>(QStringLiteral("mnu_djts"))->isEnabled());
    EXPECT_EQ(window.findChild<QAction *>(QStringLiteral("mnuhelp"))->shortcut(), QKeySequence(QKeySequence::HelpContents));
    EXPECT_EQ(window.findChild<QAction *>(QStringLiteral("mnu_exit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Panel 1 holds the date, panel 2 the weekday and panel 3 the progress text, empty until
    // something sets it.
    EXPECT_EQ(window.panelText(1), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(window.panelText(2), weekdayText(QDate::currentDate()));
    EXPECT_TRUE(window.panelText(3).isEmpty());
    ProgressPanel::instance().setText(QStringLiteral("数据处理中，请稍候...50%"));
    EXPECT_EQ(window.panelText(3), QStringLiteral("数据处理中，请稍候...50%"));
    // The progress panel is shared by every window and test, so its text is cleared before the
    // next test.
    ProgressPanel::instance().setText(QString());
}

TEST(MainWindow, EveryMenuWindowAndWiredActionExists)
{
    // Checks the static menu table first, then the faults the built window collected.
    EXPECT_TRUE(menuFaults(programMenus()).isEmpty()) << menuFaults(programMenus()).join(u'\n').toStdString();
    MainWindow window;
    EXPECT_TRUE(window.shellFaults().isEmpty());
    // Every window carries the key it is opened and placed by.
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    for (const ChildWindowEntry &entry : childWindows()) {
        SCOPED_TRACE(entry.key.toStdString());
        // Each created window is owned here and deleted at scope end; its object name must equal
        // the catalog key.
        std::unique_ptr<QWidget> made(createChildWindow(entry.key));
        EXPECT_EQ(made->objectName(), entry.key);
    }
}

TEST(MainWindow, ABrokenMenuTableIsReportedNotDereferenced)
{
    QList<Menu> menus = programMenus();
    // The help menu without its help command, and a command naming no window.
    Menu &help = menus.last();
    // Drops the help command and adds one whose window key is not in the catalog, giving exactly
    // two faults.
    help.commands.removeIf([](const MenuCommand &command) { return command.name == QLatin1String(kHelpAction); });
    help.commands.append({QStringLiteral("未建"), QStringLiteral("mnu_none"), QStringLiteral("frm未建")});
    const QStringList faults = menuFaults(menus);
    EXPECT_EQ(faults, (QStringList{QStringLiteral("mnu_none opens frm未建, which is no window"),
                                   QStringLiteral("no menu offers the action mnuhelp")}));
    // Building from the broken table must record the faults and simply leave out the help action
    // rather than use a missing one.
    MainWindow window(menus); // no null action is touched
    EXPECT_EQ(window.shellFaults(), faults);
    EXPECT_EQ(window.findChild<QAction *>(QString::fromLatin1(kHelpAction)), nullptr);

    QList<Menu> twice = programMenus();
    // Appending the first command again repeats its name, the only fault in that table.
    twice.first().commands.append(twice.first().commands.first());
    EXPECT_EQ(menuFaults(twice), QStringList{QStringLiteral("the name mnu_add is used twice")});
}

TEST(MainWindow, WeekdayTableStartsOnSunday)
{
    // This date is a Sunday, so index 0 of the expected names must be Sunday and the week runs to
    // Saturday.
    const QDate sunday(2026, 12, 13);
    const QStringList names = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(weekdayText(sunday.addDays(i)), names[i]);
    }
}

TEST(ChildPlacement, TableByWindowName)
{
    // Fields are top, left, height and width: top 600, left 900, height 9000, width 12000 twips.
    const TwipRect main{600, 900, 9000, 12000};
    const ChildPlacement statistics = placementFor(QStringLiteral("frm故障统计"), main);
    EXPECT_EQ(statistics.top, 0);
    EXPECT_EQ(statistics.left, 0);
    // The statistics height is the main height less 1150 and the width the main width less 300:
    // 9000 gives 7850 and 12000 gives 11700.
    EXPECT_EQ(statistics.height, 7850);
    EXPECT_EQ(statistics.width, 11700);
    EXPECT_TRUE(statistics.frameless);

    const ChildPlacement records = placementFor(QStringLiteral("frm_deljl"), main);
    EXPECT_EQ(records.height, 7665);
    EXPECT_EQ(records.width, 8865);
    // At 96 dpi one pixel is 15 twips: 7665 twips give 511 pixels and 8865 give 591.
    EXPECT_EQ(twipsToPixels(*records.height, 96), 511);
    EXPECT_EQ(twipsToPixels(*records.width, 96), 591);
    const ChildPlacement types = placementFor(QStringLiteral("frmzddel"), main);
    EXPECT_EQ(twipsToPixels(*types.height, 96), 508);
    EXPECT_EQ(twipsToPixels(*types.width, 96), 526);

    const ChildPlacement analysis = placementFor(QStringLiteral("frmanalogy"), main);
    EXPECT_TRUE(analysis.maximized);
    // A maximised window gets no explicit position or size.
    EXPECT_FALSE(analysis.top || analysis.left || analysis.height || analysis.width);

    for (const char *name : {"frmsb", "frmsbdel", "frm故障登记", "frmAbout"}) {
        SCOPED_TRACE(name);
        const ChildPlacement other = placementFor(QString::fromUtf8(name), main);
        // Other windows sit 300 twips below and 100 twips right of the main window's corner: 600 +
        // 300 = 900, 900 + 100 = 1000.
        EXPECT_EQ(other.top, 900);
        EXPECT_EQ(other.left, 1000);
        EXPECT_FALSE(other.height || other.width);
    }
    // A larger main window: derived sizes follow it.
    const ChildPlacement wide = placementFor(QStringLiteral("frm故障统计"), TwipRect{0, 0, 15000, 28800});
    // From height 15000 and width 28800: 15000 - 1150 = 13850 and 28800 - 300 = 28500.
    EXPECT_EQ(wide.height, 13850);
    EXPECT_EQ(wide.width, 28500);
}

TEST(MainWindow, OneChildAtATimeAndReopeningIsFresh)
{
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.resize(1200, 800);
    window.show();

    QWidget *first = window.openChildWindow(QStringLiteral("frmsb"));
    first->findChild<QLineEdit *>(QStringLiteral("txt_mc"))->setText(QStringLiteral("typed"));
    // Opening the same key again replaces the child with a new instance, which is why the typed
    // text is gone.
    QWidget *second = window.openChildWindow(QStringLiteral("frmsb"));
    ASSERT_EQ(openChildren(window).size(), 1);
    EXPECT_EQ(second->size(), QSize(560, 520)); // its designed size, not squeezed to a size hint
    EXPECT_EQ(openChildren(window).first()->widget(), second);
    EXPECT_TRUE(second->findChild<QLineEdit *>(QStringLiteral("txt_mc"))->text().isEmpty());

    window.openChildWindow(QStringLiteral("frmAbout"));
    ASSERT_EQ(openChildren(window).size(), 1);
    QMdiSubWindow *about = openChildren(window).first();
    EXPECT_EQ(about->widget()->objectName(), QStringLiteral("frmAbout"));
    const TwipRect main = window.geometryInTwips();
    // Converts the main window's twip offsets to pixels with the window's own DPI, matching how
    // the child was placed.
    EXPECT_EQ(about->pos(), QPoint(twipsToPixelsX(main.left + 100, &window), twipsToPixelsY(main.top + 300, &window)));
    EXPECT_EQ(about->widget()->palette().color(QPalette::Window),
              QApplication::palette("QMenu").color(QPalette::Window));

    // The statistics window: frameless, at the client area's corner, sized from the main window.
    QWidget *statistics = window.openChildWindow(QStringLiteral("frm故障统计"));
    ASSERT_EQ(openChildren(window).size(), 1);
    EXPECT_EQ(statistics->objectName(), QStringLiteral("frm故障统计"));
    EXPECT_TRUE(openChildren(window).first()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(openChildren(window).first()->pos(), QPoint(0, 0));
    EXPECT_EQ(openChildren(window).first()->height(), twipsToPixelsY(main.height - 1150, &window));

    // A name without a window never leaves the user with nothing.
    QWidget *pending = window.openChildWindow(QStringLiteral("frm未建"));
    ASSERT_EQ(openChildren(window).size(), 1);
    EXPECT_EQ(pending->objectName(), QStringLiteral("frm未建"));
    EXPECT_TRUE(dialogs->entries.isEmpty());
}

TEST(MainWindow, StaysOpenWhileAChildRefusesToClose)
{
    // Shown or not: a child's refusal must not depend on whether it happens to be visible.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "main window shown" : "main window never shown");
        MainWindow window;
        if (shown)
            window.show();
        auto *child = new BusyChild;
        child->setObjectName(QStringLiteral("busyChild"));
        // Places the child directly with ShowChildForm, bypassing the catalog, because BusyChild
        // is not one of its windows.
        ASSERT_NE(ShowChildForm(window.clientArea(), child, window.geometryInTwips()), nullptr);

        // The refusing child cancels the whole close, and it stays in the MDI area.
        EXPECT_FALSE(window.close());
        EXPECT_EQ(window.isVisible(), shown);
        ASSERT_EQ(openChildren(window).size(), 1);
        EXPECT_EQ(openChildren(window).first()->widget(), child);

        // Once the work is done the child closes, and the main window with it.
        child->busy = false;
        // With the child no longer busy, the same close succeeds and the MDI area empties.
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(openChildren(window).isEmpty());
    }
}

TEST(MainWindow, ClosesWithItsChildren)
{
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.show();
    ASSERT_NE(window.openChildWindow(QStringLiteral("frmsb")), nullptr);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(openChildren(window).isEmpty());
}

TEST(Help, MissingFileIsSaidAndPresentFileIsOpened)
{
    test::RecordingDialogs::Installed dialogs;
    QList<QUrl> opened;
    // The opener records URLs instead of launching anything; the guard restores the previous
    // opener and the default help path when the test ends.
    const test::RestoreGuard restore([previous = setUrlOpener([&](const QUrl &url) { opened << url; return true; })] {
        setUrlOpener(previous);
        setHelpFilePath(QString());
    });
    QTemporaryDir folder; // never the real help file beside the test programs
    setHelpFilePath(folder.filePath(QStringLiteral("quorinhelp.html")));
    // The file does not exist yet, so one message and no URL opened are expected.
    openHelp(nullptr);
    ASSERT_EQ(dialogs->entries.size(), 1);
    EXPECT_TRUE(dialogs->entries.first().text.startsWith(QStringLiteral("找不到帮助文件")));
    EXPECT_TRUE(opened.isEmpty());

    QFile file(helpFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    // Now the file exists: it is opened once by its local path, and the count of dialogs stays at
    // 1.
    openHelp(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), helpFilePath());
    EXPECT_EQ(dialogs->entries.size(), 1);
    setHelpFilePath(QString());
    // An empty path restores the default, which ends in the help file name.
    EXPECT_TRUE(helpFilePath().endsWith(QStringLiteral("/quorinhelp.html")));
}

TEST(Help, AViewerThatFailsOrCannotStartIsSaid)
{
    const struct {
        const char *program;
        bool said;
    } cases[] = {{"false", true}, {"/nonexistent/quorin-viewer", true}, {"true", false}};
    QTemporaryDir folder;
    setHelpFilePath(folder.filePath(QStringLiteral("quorinhelp.html")));
    QFile file(helpFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    // An empty opener makes openHelp run the configured viewer program, which is what these cases
    // exercise.
    const UrlOpener previousOpener = setUrlOpener({}); // the platform's way
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        test::RecordingDialogs::Installed dialogs;
        const QString previousViewer = setHelpViewerProgram(QString::fromUtf8(c.program));
        // The viewer runs apart from the program: its answer comes later, and its process goes once
        // the answer is in.
        QPointer<QObject> viewer = openHelp(nullptr);
        ASSERT_TRUE(viewer);
        QEventLoop untilAnswered;
        QObject::connect(viewer, &QObject::destroyed, &untilAnswered, &QEventLoop::quit);
        // The loop ends on that destruction or after one minute, whichever comes first, so a hung
        // viewer fails the check below instead of hanging the test.
        QTimer::singleShot(60000, &untilAnswered, &QEventLoop::quit); // a generous limit, not a wait
        untilAnswered.exec();
        EXPECT_FALSE(viewer) << "the viewer gave no answer within a minute";
        setHelpViewerProgram(previousViewer);
        if (c.said)
            EXPECT_EQ(dialogs->texts(),
                      QStringList{QStringLiteral("无法打开帮助文件：%1").arg(QDir::toNativeSeparators(helpFilePath()))});
        else
            EXPECT_TRUE(dialogs->entries.isEmpty()) << dialogs->texts().join(u',').toStdString();
    }
    setUrlOpener(previousOpener);
    setHelpFilePath(QString());
}

TEST(MainWindow, StatusBarNamesTheDatabaseInUse)
{
    const struct {
        const char *location;
        const char *shown;
    } cases[] = {
        {"/srv/quorin/data/data.mdb", "数据库：/srv/quorin/data/data.mdb"},
        {"postgresql://maint@db.plant:5432/quorin", "数据库：postgresql://maint@db.plant/quorin"},
    };
    // Each case only names the data location before the window is built; the panel must show a
    // server location without its port.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        db::setApplicationDataFile(QString::fromUtf8(c.location)); // named only: nothing is opened
        MainWindow window;
        const QLabel *panel = window.findChild<QLabel *>(QStringLiteral("StatusBar1_database"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->text(), QString::fromUtf8(c.shown));
    }
    // Clears the named data file so later tests start from the default.
    db::setApplicationDataFile(QString());
}

TEST(MainWindow, CtrlQLeavesAndMenusOpenWithAltKeys)
{
    test::TestDatabase database;
    MainWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Sends Ctrl+Q to the window handle, so the shortcut must close the main window, not just a
    // menu action in isolation.
    QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    // Every menu title carries an access key of its own.
    QSet<QChar> keys;
    for (QAction *top : window.menuBar()->actions()) {
        const qsizetype at = top->text().indexOf(u'&');
        ASSERT_GE(at, 0) << top->text().toStdString();
        keys.insert(top->text().at(at + 1));
    }
    EXPECT_EQ(keys.size(), window.menuBar()->actions().size());
}

TEST(MainWindow, WindowsRememberTheirLastInputs)
{
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    const QDate start(2023, 4, 5);
    {
        QWidget *statistics = window.openChildWindow(QStringLiteral("frm故障统计"));
        const auto dates = statistics->findChildren<QDateEdit *>();
        ASSERT_FALSE(dates.isEmpty());
        dates.first()->setDate(start);
        auto *ranked = statistics->findChild<QLineEdit *>(QStringLiteral("Text3"));
        ASSERT_NE(ranked, nullptr);
        ranked->setText(QStringLiteral("7"));
        QWidget *analysis = window.openChildWindow(QStringLiteral("frmanalogy"));
        auto *minFrequency = analysis->findChild<QLineEdit *>(QStringLiteral("txt_minfrq"));
        ASSERT_NE(minFrequency, nullptr);
        minFrequency->setText(QStringLiteral("5"));
    }
    QWidget *statistics = window.openChildWindow(QStringLiteral("frm故障统计"));
    EXPECT_EQ(statistics->findChildren<QDateEdit *>().first()->date(), start);
    EXPECT_EQ(statistics->findChild<QLineEdit *>(QStringLiteral("Text3"))->text(), QStringLiteral("7"));
    QWidget *analysis = window.openChildWindow(QStringLiteral("frmanalogy"));
    EXPECT_EQ(analysis->findChild<QLineEdit *>(QStringLiteral("txt_minfrq"))->text(), QStringLiteral("5"));
    // The entry window opened by the shell still starts at 添加.
    QWidget *entry = window.openChildWindow(QStringLiteral("frm故障登记"));
    QApplication::processEvents();
    EXPECT_EQ(entry->focusWidget(), entry->findChild<QPushButton *>(QStringLiteral("Command1")));
}

// A 1024×768 screen: the windows stay inside the main window (the statistics tabs scroll within
// theirs), and no label is drawn over a box beside it.
TEST(MainWindow, WindowsFitASmallScreen)
{
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.show();
    auto *area = window.findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    const struct {
        QSize screen;
        const char *name;
    } cases[] = {{{1024, 768}, "frm故障统计"}, {{1024, 768}, "frm点检提示"}, {{800, 600}, "frm故障统计"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.screen.width());
        window.resize(c.screen);
        QApplication::processEvents();
        QWidget *child = window.openChildWindow(QString::fromUtf8(c.name));
        ASSERT_NE(child, nullptr);
        QApplication::processEvents();
        QWidget *frame = child->parentWidget();
        ASSERT_NE(frame, nullptr);
        // The child's frame must lie inside the visible part of the MDI area.
        EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry()))
            << frame->geometry().width() << "×" << frame->geometry().height() << " in " << area->viewport()->width()
            << "×" << area->viewport()->height();
        // Nothing squeezed below the size its layout needs (which would draw widgets over each other).
        EXPECT_GE(child->width(), child->minimumSizeHint().width());
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
        // Each visible, non-empty label is tested against its visible non-label siblings only,
        // since only widgets of the same parent share coordinates.
        for (QLabel *label : child->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            for (QWidget *other : label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other == label || !other->isVisible() || qobject_cast<QLabel *>(other))
                    continue;
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << label->text().toStdString() << " over " << other->objectName().toStdString();
            }
        }
    }
}

// A day's sheet entered in several sittings: date and shift come back, the date only on the day it
// was set (a later day starts at its own date).
TEST(MainWindow, TheEntryWindowKeepsItsDateAndShiftForTheDay)
{
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    const QDate today = QDate::currentDate();
    const QDate sheet = today.addDays(-3);
    const QString entryName = QStringLiteral("frm故障登记");
    {
        QWidget *entry = window.openChildWindow(entryName);
        entry->findChild<QDateEdit *>(QStringLiteral("DTPicker1"))->setDate(sheet);
        entry->findChild<QComboBox *>(QStringLiteral("Combo2"))->setEditText(QStringLiteral("白班"));
        // Opening another window closes the entry window, which is when its date and shift are
        // stored.
        window.openChildWindow(QStringLiteral("frmsb")); // closes the entry window
    }
    const struct {
        const char *name;
        QDate stampedOn;
        QDate date;
    } cases[] = {
        {"reopened the same day", today, sheet},
        {"opened on a later day", today.addDays(-1), today},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The stored day stamp decides whether the remembered date is used: today's stamp brings
        // back the sheet date, yesterday's gives today.
        programSettings().setValue(QStringLiteral("day/") + entryName + QStringLiteral("/DTPicker1"),
                                   c.stampedOn.toString(Qt::ISODate));
        QWidget *entry = window.openChildWindow(entryName);
        EXPECT_EQ(entry->findChild<QDateEdit *>(QStringLiteral("DTPicker1"))->date(), c.date);
        EXPECT_EQ(entry->findChild<QComboBox *>(QStringLiteral("Combo2"))->currentText(), QStringLiteral("白班"))
            << "the shift is kept whatever the day";
        window.openChildWindow(QStringLiteral("frmsb"));
    }
}

TEST(PrintShortcut, PressesThePrintButtonTheUserSees)
{
    QWidget window;
    auto *tabs = new QTabWidget(&window);
    auto *first = new QWidget;
    auto *second = new QWidget;
    auto *printFirst = new QPushButton(QStringLiteral("打印"), first);
    auto *printSecond = new QPushButton(QStringLiteral("打印报表"), second);
    tabs->addTab(first, QStringLiteral("一"));
    tabs->addTab(second, QStringLiteral("二"));
    installPrintShortcut(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int pressedFirst = 0, pressedSecond = 0;
    QObject::connect(printFirst, &QPushButton::clicked, [&] { ++pressedFirst; });
    QObject::connect(printSecond, &QPushButton::clicked, [&] { ++pressedSecond; });
    tabs->setFocus();
    const struct {
        int tab;
        bool enabled;
        int first, second;
    } cases[] = {{0, true, 1, 0}, {1, true, 1, 1}, {1, false, 1, 1}};
    for (const auto &c : cases) {
        tabs->setCurrentIndex(c.tab);
        printSecond->setEnabled(c.enabled);
        QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(pressedFirst, c.first);
        EXPECT_EQ(pressedSecond, c.second);
    }
}

TEST(CommandLine, TheDataFileNamedOnTheCommandLine)
{
    const QString here = QDir::currentPath();
    const struct {
        QStringList arguments;
        std::optional<QString> file;
    } cases[] = {
        {{"quorin"}, std::nullopt},
        {{"quorin", "/srv/q/data.mdb"}, QStringLiteral("/srv/q/data.mdb")},
        {{"quorin", "工厂.mdb"}, here + QStringLiteral("/工厂.mdb")},
        {{"quorin", "file:///srv/q/厂%20区.mdb"}, QStringLiteral("/srv/q/厂 区.mdb")},
        {{"quorin", "--unknown", "/srv/q/a.mdb"}, QStringLiteral("/srv/q/a.mdb")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(dataFileArgument(c.arguments), c.file);
    }
}

TEST(BackgroundArea, ThePictureArrivesForTheLatestSize)
{
    ui::BackgroundArea area;
    area.resize(400, 300);
    area.show();
    QSignalSpy shown(&area, &ui::BackgroundArea::pictureShown);
    // The resize happens while the first picture is still being made, so the later size must win.
    area.resize(640, 480); // while the first picture is drawn
    const QSize latest = area.viewport()->size();
    QElapsedTimer limit;
    limit.start();
    // Waits up to one minute for a picture matching the latest viewport size, waking on each
    // pictureShown signal or every second.
    while (area.pictureSize() != latest && limit.elapsed() < 60000)
        shown.wait(1000);
    ASSERT_EQ(area.pictureSize(), latest);
    const QImage painted = area.background().texture().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted.size(), latest);
    // The painted brush must equal a freshly made picture of that size, not a scaled earlier one.
    EXPECT_EQ(painted, ui::backgroundPicture(latest));
    EXPECT_GE(shown.count(), 1);
}
