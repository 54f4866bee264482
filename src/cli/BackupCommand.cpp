/*
 * Runs the backup subcommand: reads --db and an optional --to, chooses the target path, and hands
 * both paths to db::backupDataFile, whose outcome becomes a printed message and an exit code.
 */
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
                                       "这里的备份做完整检查（integrity_check：每一页、每一条记录，并核对索引与表）。\n"
                                       "程序每天第一次启动时的自动备份只做快速检查（quick_check：每一页、每一条记录，\n"
                                       "不核对索引；整个备份所用的处理器时间约为完整检查时的八分之一）：副本与数据文件逐页相同，而数据文件当天\n"
                                       "启动时已通过检查；只有完整检查才发现的问题（索引与表不一致）出自数据文件本身，\n"
                                       "不丢失记录，会在下一次手工备份或恢复时（两者都做完整检查）被发现。\n"
                                       "PostgreSQL 服务器上的数据用服务器自己的工具（pg_dump）备份。"),
                        exitCode))
        return exitCode;

    const QString path = databasePath(parser);
    // The default target is derived from the data file path and the current local time, and it is
    // only computed when --to is absent.
    const QString target = parser.isSet(to) ? parser.value(to) : db::defaultBackupPath(path, QDateTime::currentDateTime());
    const db::BackupOutcome outcome = db::backupDataFile(path, target);
    if (!outcome.ok) {
        printError(outcome.message);
        // A failed target maps to the file-error code 3, and any other failed outcome maps to the
        // database-error code 1.
        return outcome.targetFailed ? kExitFileError : kExitDatabaseError;
    }
    printOut(outcome.message + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
