#include "app/shell/MainWindow.h"
#include "app/shell/WindowCatalog.h"

#include "QuorinVersion.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(quorin::version::applicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(quorin::version::text));
    quorin::ui::registerProgramWindows();
    quorin::ui::MainWindow window;
    window.showMaximized();
    return app.exec();
}
