#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/Backup.h"

#include <QDateTime>

namespace quorin::cli {

int runRestore(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The backup to restore."), QStringLiteral("FILE"));
    parser.addOption(from);
    int exitCode = kExitOk;
    if (!parseArguments(parser,
                        args,
                        QStringLiteral("Replaces the data by a backup, after checking the backup and backing up the "
                                       "current data. Close every Quorin window first."),
                        exitCode))
        return exitCode;
    if (!parser.isSet(from)) {
        printError(QStringLiteral("quorin-cli restore: --from FILE is required"));
        return kExitUsage;
    }
    const db::RestoreOutcome outcome =
        db::restoreDataFile(databasePath(parser), parser.value(from), QDateTime::currentDateTime());
    if (!outcome.ok) {
        printError(outcome.message);
        return outcome.refused ? kExitUsage : kExitDatabaseError;
    }
    printOut(outcome.message + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
