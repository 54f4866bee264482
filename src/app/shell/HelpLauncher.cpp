/*
 * Finds the help file and opens it in a viewer. The path is a set override or the shipped
 * quorinhelp.html. openHelp checks that the file exists, then hands its URL to a replaced opener
 * if one is set, or starts the platform viewer. On Windows and macOS that is QDesktopServices;
 * elsewhere it is a QProcess running viewerProgram, whose exit status decides whether a message is
 * shown. Function-local statics hold the override, opener and viewer program, and each setter
 * returns the previous value.
 */
#include "app/shell/HelpLauncher.h"

#include "db/DataLocation.h"
#include "widgets/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QWidget>

namespace quorin::ui {

namespace {
// Empty: the platform's viewer (startViewer); tests put a recorder here.
UrlOpener &opener()
{
    // Starts empty, which selects startViewer.
    static UrlOpener instance;
    return instance;
}

QString &viewerProgram()
{
    static QString program = QStringLiteral("xdg-open");
    return program;
}

QString cannotOpenMessage(const QString &path)
{
    return QStringLiteral("无法打开帮助文件：%1").arg(QDir::toNativeSeparators(path));
}

// Starts the viewer with an argument list, not waited for. Its exit status is its answer: xdg-open
// ends with an error when no program can show the file, which QDesktopServices never reports.
QObject *startViewer(const QString &path, QWidget *parent)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        dialogs().message(parent, cannotOpenMessage(path));
    return nullptr;
#else
    auto *process = new QProcess;
    const QPointer<QWidget> owner(parent);
    const QString failure = cannotOpenMessage(path);
    // A crash or a nonzero exit code shows the message. owner is a QPointer, so the message gets a
    // null parent if the widget has gone.
    QObject::connect(process, &QProcess::finished, process, [process, owner, failure](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            dialogs().message(owner, failure);
        process->deleteLater();
    });
    // Only a failed start is handled here, because no finished signal follows it. A process that
    // did start is answered and deleted by the finished handler alone.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, owner, failure](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        dialogs().message(owner, failure);
        process->deleteLater();
    });
    process->start(viewerProgram(), {QUrl::fromLocalFile(path).toString()});
    return process;
#endif
}
} // namespace

namespace {
QString &helpFileOverride()
{
    static QString path;
    return path;
}
} // namespace

QString helpFilePath()
{
    const QString &override = helpFileOverride();
    // An empty override means the shipped file.
    return override.isEmpty() ? db::locateShippedFile(QStringLiteral("quorinhelp.html")) : override;
}

void setHelpFilePath(const QString &path)
{
    helpFileOverride() = path;
}

QObject *openHelp(QWidget *parent)
{
    const QString path = helpFilePath();
    if (!QFileInfo::exists(path)) {
        dialogs().message(parent, QStringLiteral("找不到帮助文件：%1").arg(QDir::toNativeSeparators(path)));
        return nullptr;
    }
    if (!opener())
        return startViewer(path, parent);
    // A replaced opener reports failure by returning false, which gets the same message as a
    // failing viewer.
    if (!opener()(QUrl::fromLocalFile(path)))
        dialogs().message(parent, cannotOpenMessage(path));
    return nullptr;
}

QString setHelpViewerProgram(const QString &program)
{
    QString previous = viewerProgram();
    viewerProgram() = program;
    return previous;
}

UrlOpener setUrlOpener(UrlOpener replacement)
{
    // The old opener is moved out before the new one goes in.
    UrlOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

} // namespace quorin::ui
