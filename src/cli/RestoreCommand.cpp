/*
 * Replaces the data file with a backup given by --from. restoreDataFile does the checking and the
 * backing up of the current data, and the current local time is passed to it. A refusal gives a
 * usage exit and any other failure a database-error exit.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/Backup.h"

#include <QDateTime>

namespace quorin::cli {

int runRestore(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("要恢复的备份文件。"), QStringLiteral("文件"));
    parser.addOption(from);
    int exitCode = kExitOk;
    if (!parseArguments(parser,
                        args,
                        QStringLiteral("检查备份文件并先备份当前数据，然后用备份替换当前数据。请先关闭所有 Quorin 窗口。"),
                        exitCode))
        return exitCode;
    if (!parser.isSet(from)) {
        printError(QStringLiteral("quorin-cli restore：需要 --from 文件"));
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
