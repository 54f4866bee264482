#include "app/shell/HelpLauncher.h"

#include "db/DataLocation.h"
#include "widgets/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace quorin::ui {

namespace {
UrlOpener &opener()
{
    // QDesktopServices starts the viewer detached, with an argument list.
    static UrlOpener instance = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return instance;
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
    return override.isEmpty() ? db::locateShippedFile(QStringLiteral("quorinhelp.html")) : override;
}

void setHelpFilePath(const QString &path)
{
    helpFileOverride() = path;
}

void openHelp(QWidget *parent)
{
    const QString path = helpFilePath();
    if (!QFileInfo::exists(path)) {
        dialogs().message(parent, QStringLiteral("找不到帮助文件：%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!opener()(QUrl::fromLocalFile(path)))
        dialogs().message(parent, QStringLiteral("无法打开帮助文件：%1").arg(QDir::toNativeSeparators(path)));
}

UrlOpener setUrlOpener(UrlOpener replacement)
{
    UrlOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

} // namespace quorin::ui
