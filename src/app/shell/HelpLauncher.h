#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;

namespace quorin::ui {

// quorinhelp.html beside the program, or in the install's share/quorin/ when installed, unless
// another file was set.
QString helpFilePath();
// Points help at another file (an empty path restores the program's own); for tests.
void setHelpFilePath(const QString &path);

// Opens the help file with the platform's viewer as a separate process, not waited for. A missing
// file, or no viewer (the viewer program fails or cannot start), is said in a message. Returns the
// viewer's process, which deletes itself once its answer is in (null where none was started).
QObject *openHelp(QWidget *parent);

// The program that shows the help file on Linux ("xdg-open"); returns the previous one.
QString setHelpViewerProgram(const QString &program);

// Tests replace the viewer start (an empty opener restores the platform's); returns the previous one.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener setUrlOpener(UrlOpener opener);

} // namespace quorin::ui
