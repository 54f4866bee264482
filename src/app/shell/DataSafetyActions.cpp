/*
 * Adds backup, restore and fault-log import to menus that already exist, and runs the start-up
 * checks. Long file work goes through runBesideTheWindow. It disables the window and spins a local
 * event loop that paints but takes no input until a helper thread ends, so results written by that
 * thread are read only after it has finished. restoreFrom serves both the restore command and a
 * failed start-up integrity check. The start-up checks run on a low-priority thread that posts its
 * report back to this object, and the destructor waits for that thread.
 */
#include "app/shell/DataSafetyActions.h"

#include "widgets/BackgroundTask.h"

#include "entry/ui/ImportPreviewWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/ProgressPanel.h"

#include "db/Backup.h"
#include "db/DataStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QThread>

#include <functional>

namespace quorin::ui {

namespace {

// Filter for the open and save dialogs: data files first, then any file.
const QString kFilter = QStringLiteral("数据文件 (*.mdb);;所有文件 (*)");

// Sets the busy cursor for the life of one object and restores it when the scope ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Copies and checks of a large file take seconds: they run on a thread of their own while the
// window keeps painting, locked against other commands, with the progress panel saying what runs.
void runBesideTheWindow(QWidget *window, const QString &progress, const std::function<void()> &work)
{
    WaitCursor wait;
    ProgressPanel::instance().setText(progress);
    window->setEnabled(false);
    // QThread::finished reaches the loop as a queued call, so quit is handled inside exec even
    // when the work ends before exec starts.
    QEventLoop loop;
    QThread *thread = QThread::create(work);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ending does not prove the thread has returned; waiting first keeps the delete from
    // hitting a running thread.
    thread->wait();
    delete thread;
    window->setEnabled(true);
    ProgressPanel::instance().setText(QString());
}

// Returns null when the window has no menu of that object name, and callers then connect nothing.
QAction *addCommand(QMainWindow *window, const char *menuName, const QString &caption, const QString &name)
{
    QMenu *menu = window->findChild<QMenu *>(QString::fromLatin1(menuName));
    if (!menu)
        return nullptr;
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

DataSafetyActions::DataSafetyActions(QMainWindow *window, QMdiArea *area) : QObject(window), m_window(window), m_area(area)
{
    setObjectName(QStringLiteral("dataSafety"));
    // The separator goes in before the backup and restore commands so they form their own group in
    // 设备信息.
    if (QMenu *equipment = window->findChild<QMenu *>(QStringLiteral("mnu_sb")))
        equipment->addSeparator()->setObjectName(QStringLiteral("sep_data"));
    if (QAction *backup = addCommand(window, "mnu_sb", QStringLiteral("数据备份…"), QStringLiteral("mnu_backup")))
        connect(backup, &QAction::triggered, this, &DataSafetyActions::backUp);
    if (QAction *restore = addCommand(window, "mnu_sb", QStringLiteral("数据恢复…"), QStringLiteral("mnu_restore")))
        connect(restore, &QAction::triggered, this, &DataSafetyActions::restore);
    if (QAction *import = addCommand(window, "mnu_1", QStringLiteral("导入故障记录…"), QStringLiteral("mnu_import")))
        connect(import, &QAction::triggered, this, &DataSafetyActions::importLog);
}

DataSafetyActions::~DataSafetyActions()
{
    // The start-up thread's work captures this, so the object must not go before that thread has
    // ended.
    waitForStartupChecks();
}

void DataSafetyActions::backUp()
{
    const QString dataFile = db::applicationDataFile();
    // With a server database only a hint is shown; no file is copied.
    if (db::applicationDatabaseIsServer()) {
        dialogs().message(m_window, db::serverBackupHint());
        return;
    }
    const QString suggested = db::defaultBackupPath(dataFile, QDateTime::currentDateTime());
    // The suggested folder is created first so the dialog can open inside it.
    QDir().mkpath(QFileInfo(suggested).absolutePath());
    const QString target = dialogs().saveFileName(m_window, QStringLiteral("数据备份"), suggested, kFilter);
    // An empty name means the user cancelled.
    if (target.isEmpty())
        return;
    db::BackupOutcome outcome;
    // outcome is captured by reference; this holds because runBesideTheWindow returns only after
    // the thread has ended.
    runBesideTheWindow(m_window, QStringLiteral("正在备份…"), [&] { outcome = db::backupDataFile(dataFile, target); });
    dialogs().message(m_window, outcome.message);
}

void DataSafetyActions::restore()
{
    if (db::applicationDatabaseIsServer()) {
        dialogs().message(m_window, db::serverBackupHint());
        return;
    }
    const QString folder = db::backupFolderFor(db::applicationDataFile());
    const QString from = dialogs().openFileName(m_window, QStringLiteral("数据恢复"), folder, kFilter);
    if (!from.isEmpty())
        restoreFrom(from, true);
}

// Steps run in this order: full check, question, close windows, close the database, replace the
// file. Any failure before the last step leaves the data as it was. Returns true only when the
// restore itself succeeded.
bool DataSafetyActions::restoreFrom(const QString &path, bool ask)
{
    const QString dataFile = db::applicationDataFile();
    db::FileCheck check;
    runBesideTheWindow(m_window, QStringLiteral("正在检查备份文件…"),
                       [&] { check = db::checkDataFile(path, db::CheckDepth::Full); });
    if (!check.ok) {
        dialogs().message(m_window, QStringLiteral("不能用此文件恢复: %1\n当前数据未改变").arg(check.problem));
        return false;
    }
    if (ask
        && !dialogs().confirm(m_window, QStringLiteral("用 %1 替换当前数据？\n当前数据会先另存一份，所有窗口将关闭。")
                                            .arg(QDir::toNativeSeparators(path))))
        return false;
    // Windows hold statements on the data file; they go before the file changes under them.
    m_area->closeAllSubWindows();
    // closeAllSubWindows can be refused by a busy window; one still visible afterwards stops the
    // restore.
    const QList<QMdiSubWindow *> open = m_area->subWindowList();
    if (std::any_of(open.cbegin(), open.cend(), [](const QMdiSubWindow *w) { return w->isVisible(); })) {
        dialogs().message(m_window, QStringLiteral("有窗口正在工作，请等它完成后再恢复数据。当前数据未改变"));
        return false;
    }
    // The database connection is closed before its file is replaced.
    db::closeApplicationDatabase();
    db::RestoreOutcome outcome;
    runBesideTheWindow(m_window, QStringLiteral("正在恢复数据…"),
                       [&] { outcome = db::restoreDataFile(dataFile, path, QDateTime::currentDateTime()); });
    dialogs().message(m_window, outcome.message);
    return outcome.ok;
}

void DataSafetyActions::importLog()
{
    importFaultLog(m_window);
}

void DataSafetyActions::startStartupChecks()
{
    // A second call while a thread exists does nothing.
    if (m_startupThread)
        return;
    const QString dataFile = db::applicationDataFile();
    // The store opens the file first and completes one left without tables (0 bytes, as an
    // interrupted creation leaves): the check then sees the file the program uses, never one
    // half-way to being made. A file that cannot be opened is still checked, and says why.
    db::applicationDatabase();
    // The path is read on this thread and copied in. The report is posted back as a queued call,
    // so showStartupReport runs on this object's thread, not on the worker.
    m_startupThread = QThread::create([this, dataFile] {
        yieldToTheWindow();
        const db::StartupReport report = db::runStartupChecks(dataFile, QDateTime::currentDateTime());
        QMetaObject::invokeMethod(this, [this, report] { showStartupReport(report); }, Qt::QueuedConnection);
    });
    m_startupThread->setObjectName(QStringLiteral("startupChecks"));
    // Low priority keeps the checks from competing with the window for the processor.
    m_startupThread->start(QThread::LowPriority);
}

void DataSafetyActions::waitForStartupChecks()
{
    if (!m_startupThread)
        return;
    // Clearing the pointer makes a later call return at once and lets startStartupChecks run
    // again.
    m_startupThread->wait();
    delete m_startupThread;
    m_startupThread = nullptr;
}

void DataSafetyActions::showStartupReport(const db::StartupReport &report)
{
    if (report.networkNotice)
        dialogs().message(m_window, *report.networkNotice);
    // With a good backup known, the user is asked once and restoreFrom skips its own question.
    // This branch returns, so no backup or purge notes are shown after an integrity failure.
    if (report.fileExists && !report.integrity.ok) {
        const QString text = db::integrityFailureMessage(report);
        if (!report.goodBackup)
            dialogs().message(m_window, text);
        else if (dialogs().confirm(m_window, text))
            restoreFrom(*report.goodBackup, false);
        return;
    }
    QStringList notes;
    // A backup that was not due is left out. The purge is mentioned only when it succeeded and
    // removed at least one batch. The notes share the progress panel, separated by "；".
    if (report.automaticBackup && report.automaticBackup->status != db::AutomaticBackupOutcome::Status::NotDue)
        notes << report.automaticBackup->message;
    if (report.binPurge && report.binPurge->ok && report.binPurge->batches > 0)
        notes << QStringLiteral("回收站已清除过期批次 %1 个").arg(report.binPurge->batches);
    if (!notes.isEmpty())
        ProgressPanel::instance().setText(notes.join(QStringLiteral("；")));
}

} // namespace quorin::ui
