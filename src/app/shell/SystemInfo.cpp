/*
 * Finds and starts a system-information tool. Where a registry exists it looks in two entries
 * under HKEY_LOCAL_MACHINE, and otherwise, or when both entries fail, it takes the first candidate
 * program found on PATH. GetKeyValue reads a registry string through QSettings' native format.
 * findSystemInfoTool tries the registry entries before the candidates. StartSysInfo shows a
 * message through dialogs() when no tool is found or the process does not start.
 */
#include "app/shell/SystemInfo.h"

#include "widgets/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace quorin::ui {

bool GetKeyValue(RegistryRoot root, const QString &keyName, const QString &valueName, QString &value)
{
    value.clear();
#ifdef Q_OS_WIN
    Q_UNUSED(root);
    // root is unused because LocalMachine is the only root, so the hive is fixed in the path.
    QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\") + keyName, QSettings::NativeFormat);
    const QVariant read = key.value(valueName);
    // A missing value, or one stored as another type such as a number, counts as unreadable and
    // leaves value empty.
    if (!read.isValid() || read.typeId() != QMetaType::QString)
        return false;
    value = read.toString();
    return true;
#else
    Q_UNUSED(root);
    Q_UNUSED(keyName);
    Q_UNUSED(valueName);
    return false;
#endif
}

QStringList systemInfoToolNames()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("xfce4-about"), QStringLiteral("lshw-gtk"), QStringLiteral("gnome-system-monitor")};
}

QString findSystemInfoTool(const QStringList &candidates)
{
    QString value;
    if (GetKeyValue(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), value))
        return value;
    if (GetKeyValue(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                    QStringLiteral("MSINFO"), value)) {
        // This entry names a folder, and the executable inside it is returned only if the file
        // exists.
        const QString path = QDir(value).filePath(QStringLiteral("MSINFO32.EXE"));
        if (QFileInfo::exists(path))
            return path;
    }
    for (const QString &name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void StartSysInfo(QWidget *parent)
{
    const QString tool = findSystemInfoTool();
    if (tool.isEmpty() || !QProcess::startDetached(tool, {}))
        dialogs().message(parent, QStringLiteral("此时系统信息不可用"));
}

} // namespace quorin::ui
