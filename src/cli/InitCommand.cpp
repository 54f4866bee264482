#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/Schema.h"
#include "db/SqlExecutor.h"

#include <QFileInfo>
#include <QSqlDatabase>

namespace quorin::cli {

int runInit(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    int exitCode = kExitOk;
    if (!parseArguments(parser, args, QStringLiteral("Creates an empty Quorin data file with the three tables."), exitCode))
        return exitCode;

    const QString path = databasePath(parser);
    if (db::isServerUrl(path)) {
        // A server database is created by its administrator; init puts the tables into an empty one.
        QString error;
        auto store = db::DataStore::open(path, db::DataStore::OpenMode::CreateIfMissing, error);
        if (!store) {
            printError(db::queryErrorMessage(error));
            return kExitDatabaseError;
        }
        if (store->created()) {
            printOut(QStringLiteral("Created the tables in %1\n").arg(store->filePath()));
            return kExitOk;
        }
        if (db::hasQuorinSchema(store->database())) {
            printOut(QStringLiteral("%1 already holds the Quorin tables; left as it is.\n").arg(store->filePath()));
            return kExitOk;
        }
        printError(QStringLiteral("quorin-cli init: %1 holds other tables; it was not changed").arg(store->filePath()));
        return kExitUsage;
    }
    if (QFileInfo::exists(path)) {
        // Never touch a file that is not ours: open it only to look.
        QString error;
        auto store = db::DataStore::open(path, db::DataStore::OpenMode::ExistingOnly, error);
        if (store && store->schemaProblem().isEmpty()) {
            // A file with no table at all (an interrupted creation) has just been completed.
            if (store->created())
                printOut(QStringLiteral("Completed %1\n").arg(store->filePath()));
            else
                printOut(QStringLiteral("%1 is already a Quorin data file; left as it is.\n").arg(path));
            return kExitOk;
        }
        printError(QStringLiteral("quorin-cli init: %1 exists and is not a Quorin data file; it was not changed (%2)")
                       .arg(path, store ? store->schemaProblem() : error));
        return kExitUsage;
    }
    QString error;
    auto store = db::DataStore::open(path, db::DataStore::OpenMode::CreateIfMissing, error);
    if (!store) {
        printError(db::queryErrorMessage(error));
        return kExitDatabaseError;
    }
    printOut(QStringLiteral("Created %1\n").arg(store->filePath()));
    return kExitOk;
}

} // namespace quorin::cli
