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
