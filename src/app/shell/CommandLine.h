#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quorin::ui {

// `quorin FILE`: the data file named on the command line (as the desktop passes a double-clicked
// file), made absolute; nothing when none is named. Qt's own options were taken out by QApplication.
inline std::optional<QString> dataFileArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.isEmpty() || argument.startsWith(u'-'))
            continue;
        // A desktop may hand over a file:// address instead of a path.
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        return QFileInfo(path).absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace quorin::ui
