#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/Backup.h"

#include <QDateTime>

namespace quorin::cli {

int runBackup(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("The backup file (default: backup/data-YYYYMMDD-HHMMSS.mdb beside the data folder)."),
                                QStringLiteral("FILE"));
    parser.addOption(to);
    int exitCode = kExitOk;
    if (!parseArguments(parser,
                        args,
                        QStringLiteral("Makes a consistent, checked copy of the data file, safe while Quorin is running.\n"
                                       "A PostgreSQL server's data is backed up by the server's own tools (pg_dump)."),
                        exitCode))
        return exitCode;

    const QString path = databasePath(parser);
    const QString target = parser.isSet(to) ? parser.value(to) : db::defaultBackupPath(path, QDateTime::currentDateTime());
    const db::BackupOutcome outcome = db::backupDataFile(path, target);
    if (!outcome.ok) {
        printError(outcome.message);
        return kExitDatabaseError;
    }
    printOut(outcome.message + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
