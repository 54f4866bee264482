#include "QuorinVersion.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorin Ver %1.%2.%3")
                              .arg(quorin::version::major)
                              .arg(quorin::version::minor)
                              .arg(quorin::version::revision));
    window.showMaximized();
    return app.exec();
}
