#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace quorin::ui {

// quorinhelp.html beside the program, or in the install's share/quorin/ when installed, unless
// another file was set.
QString helpFilePath();
// Points help at another file (an empty path restores the program's own); for tests.
void setHelpFilePath(const QString &path);

// Opens the help file with the platform's viewer as a separate process, not waited for. A missing
// file, or no viewer, is said in a message.
void openHelp(QWidget *parent);

// Tests replace the viewer start; returns the previous one.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener setUrlOpener(UrlOpener opener);

} // namespace quorin::ui
