/*
 * Builds the main window: menus from a table, the data-safety commands added to them, Exit last in
 * the first menu, and a status bar with date, weekday, progress and database panels. A menu
 * command that names a window opens it through createChildWindow and ShowChildForm, placed from
 * the main window's twip geometry. The two wired actions get their handlers by object name. The
 * constructor's order matters: DataSafetyActions finds menus by name, so menus come first, and
 * Exit is added after it so it stays last. A single-shot timer re-arms the date panel on every
 * firing, and closing asks every child to close.
 */
#include "app/shell/MainWindow.h"

#include "app/shell/BackgroundArea.h"
#include "app/shell/DataSafetyActions.h"
#include "app/shell/HelpLauncher.h"
#include "app/shell/InspectionActions.h"
#include "app/shell/MenuTable.h"
#include "app/shell/ShowChildForm.h"
#include "app/shell/WindowCatalog.h"
#include "widgets/ProgressPanel.h"
#include "widgets/Twips.h"

#include "db/DataStore.h"
#include "db/TextHelpers.h"

#include "QuorinVersion.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace quorin::ui {

QString weekdayText(const QDate &date)
{
    static const char *const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // Qt numbers Monday 1 … Sunday 7; the table starts on Sunday.
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

MainWindow::MainWindow(QWidget *parent) : MainWindow(programMenus(), parent) {}

MainWindow::MainWindow(const QList<Menu> &menus, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quorin Ver %1.%2.%3").arg(version::major).arg(version::minor).arg(version::revision));
    setWindowIcon(QIcon(QStringLiteral(":/quorin/icon.svg")));
    m_area = new BackgroundArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    buildMenus(menus);
    m_dataSafety = new DataSafetyActions(this, m_area);
    addExitCommand();
    buildStatusBar();
    resize(1024, 720);
}

void MainWindow::buildMenus(const QList<Menu> &menus)
{
    for (const Menu &menu : menus) {
        // An access key of zero means none; 'S' gives "设备信息(&S)".
        QMenu *entry = menuBar()->addMenu(menu.accessKey ? QStringLiteral("%1(&%2)").arg(menu.caption, QChar::fromLatin1(menu.accessKey))
                                                         : menu.caption);
        entry->setObjectName(menu.name);
        for (const MenuCommand &command : menu.commands) {
            // An empty caption makes a separator, whose name is still stored in m_actions like any
            // command.
            QAction *action = command.caption.isEmpty() ? entry->addSeparator() : entry->addAction(command.caption);
            action->setObjectName(command.name);
            if (!command.window.isEmpty()) {
                const QString window = command.window;
                connect(action, &QAction::triggered, this, [this, window] { openChildWindow(window); });
            }
            // A repeated name overwrites the earlier action here; menuFaults reports the repeat.
            m_actions.insert(command.name, action);
        }
    }
    // A table that does not hold together is reported, never dereferenced.
    m_shellFaults = menuFaults(menus);
    // value gives null when no command carries that name, and then nothing is connected.
    if (QAction *report = m_actions.value(QString::fromUtf8(kInspectionReportAction)))
        connect(report, &QAction::triggered, this, [this] { showInspectionReport(this, QDate::currentDate()); });
    if (QAction *help = m_actions.value(QString::fromUtf8(kHelpAction))) {
        help->setShortcut(QKeySequence::HelpContents);
        // The application context lets F1-style help work while a child window has focus.
        help->setShortcutContext(Qt::ApplicationShortcut);
        connect(help, &QAction::triggered, this, [this] { openHelp(this); });
    }
}

void MainWindow::addExitCommand()
{
    // Last in the first menu, below the commands the data safety added there.
    QMenu *first = menuBar()->actions().isEmpty() ? nullptr : menuBar()->actions().constFirst()->menu();
    if (!first)
        return;
    first->addSeparator()->setObjectName(QStringLiteral("sep_exit"));
    QAction *exit = first->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("mnu_exit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit->setShortcutContext(Qt::ApplicationShortcut);
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    m_datePanel = new QLabel(this);
    m_datePanel->setObjectName(QStringLiteral("StatusBar1_panel1"));
    m_weekdayPanel = new QLabel(weekdayText(QDate::currentDate()), this);
    m_weekdayPanel->setObjectName(QStringLiteral("StatusBar1_panel2"));
    m_progressPanel = new QLabel(this);
    m_progressPanel->setObjectName(QStringLiteral("StatusBar1_panel3"));
    for (QLabel *panel : {m_datePanel, m_weekdayPanel}) {
        // Both date and weekday panels get the width of a full date plus 24 pixels.
        panel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 24);
        panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel);
    }
    // Stretch 1 gives the progress panel all the remaining width.
    bar->addWidget(m_progressPanel, 1);
    // Several workstations may share a server: the bar says which database this window works on.
    auto *databasePanel = new QLabel(QStringLiteral("数据库：%1").arg(db::applicationDatabaseDisplayName()), this);
    databasePanel->setObjectName(QStringLiteral("StatusBar1_database"));
    bar->addPermanentWidget(databasePanel);
    connect(&ProgressPanel::instance(), &ProgressPanel::textChanged, m_progressPanel, &QLabel::setText);
    // The signal fires only on changes, so text set before this window existed is copied in once.
    m_progressPanel->setText(ProgressPanel::instance().text());

    m_midnight = new QTimer(this);
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, &MainWindow::refreshDatePanel);
    refreshDatePanel();
}

void MainWindow::refreshDatePanel()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_datePanel->setText(dateText(now.date()));
    // A second past the next midnight; a minute at most, so a changed clock is caught up soon.
    const qint64 untilMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) + 1000;
    m_midnight->start(int(std::clamp<qint64>(untilMidnight, 1000, 60 * 1000)));
}

QString MainWindow::panelText(int panel) const
{
    switch (panel) {
    case 1:
        return m_datePanel->text();
    case 2:
        return m_weekdayPanel->text();
    case 3:
        return m_progressPanel->text();
    default:
        return {};
    }
}

TwipRect MainWindow::geometryInTwips() const
{
    // frameGeometry includes the title bar and border, so this is the outer rectangle. Vertical
    // values use the Y conversion and horizontal ones the X conversion.
    const QRect frame = frameGeometry();
    return {pixelsToTwipsY(frame.top(), this), pixelsToTwipsX(frame.left(), this), pixelsToTwipsY(frame.height(), this),
            pixelsToTwipsX(frame.width(), this)};
}

QWidget *MainWindow::openChildWindow(const QString &name)
{
    QWidget *window = createChildWindow(name);
    // Gives the window only when ShowChildForm reports success, otherwise null.
    return ShowChildForm(m_area, window, geometryInTwips()) ? window : nullptr;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every child closes with the main window, unless one is busy with work: then the program
    // stays open, whatever that child's visibility.
    bool refused = false;
    const QList<QMdiSubWindow *> children = m_area->subWindowList();
    // close() is called before refused is read, so every child is asked even after one has
    // refused.
    for (QMdiSubWindow *child : children)
        refused = !child->close() || refused;
    event->setAccepted(!refused);
}

} // namespace quorin::ui
