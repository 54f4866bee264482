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
                                QStringLiteral("备份文件（默认：数据文件夹旁的 backup/data-YYYYMMDD-HHMMSS.mdb）。"),
                                QStringLiteral("文件"));
    parser.addOption(to);
    int exitCode = kExitOk;
    if (!parseArguments(parser,
                        args,
                        QStringLiteral("为数据文件做一份一致的、经过检查的副本，Quorin 运行时也可以做。\n"
                                       "PostgreSQL 服务器上的数据用服务器自己的工具（pg_dump）备份。"),
                        exitCode))
        return exitCode;

    const QString path = databasePath(parser);
    const QString target = parser.isSet(to) ? parser.value(to) : db::defaultBackupPath(path, QDateTime::currentDateTime());
    const db::BackupOutcome outcome = db::backupDataFile(path, target);
    if (!outcome.ok) {
        printError(outcome.message);
        return outcome.targetFailed ? kExitFileError : kExitDatabaseError;
    }
    printOut(outcome.message + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
