#include "app/shell/CommandLine.h"
#include "app/shell/DataSafetyActions.h"
#include "app/shell/InspectionActions.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProgramLocale.h"

#include "db/DataStore.h"
#include "db/RuntimeFolder.h"
#include "widgets/BackgroundTask.h"
#include "widgets/BusyWaitIndicator.h"
#include "widgets/WindowMemory.h"

#include "QuorinVersion.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Started outside a login session: no warning about the runtime folder.
    quorin::db::provideRuntimeFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(quorin::version::applicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(quorin::version::text));
    // Qt's own dialogs (buttons, the print preview) speak Chinese like the rest of the program.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    quorin::ui::applyProgramLocale();
    // `quorin FILE` (a double-clicked data file) works on that file instead of the default one.
    if (const std::optional<QString> file = quorin::ui::dataFileArgument(QApplication::arguments()))
        quorin::db::setApplicationDataFile(*file);
    quorin::ui::installBusyWaitIndicator();
    quorin::ui::MainWindow window;
    // A menu naming a window that does not exist is a fault of the build: refuse to start.
    if (!window.shellFaults().isEmpty()) {
        for (const QString &fault : window.shellFaults())
            qCritical("quorin: %s", qPrintable(fault));
        return 1;
    }
    // As the user left it; maximised the first time.
    const bool placedBefore = quorin::ui::programSettings().contains(QStringLiteral("geometry/main"));
    quorin::ui::rememberGeometry(&window, QStringLiteral("geometry/main"));
    if (placedBefore)
        window.show();
    else
        window.showMaximized();
    // After the window is up: the checks and today's backup never delay it.
    window.dataSafety()->startStartupChecks();
    // Once the window is up and shown: the due inspections of today, when anything needs doing.
    QTimer::singleShot(0, &window, [&window] { quorin::ui::openDueInspectionsAtStart(window, QDate::currentDate()); });
    const int code = app.exec();
    // Work still drawing or reading ends before the application object it uses goes.
    quorin::ui::waitForBackgroundWork();
    return code;
}
