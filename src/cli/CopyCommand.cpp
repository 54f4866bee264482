/*
 * Runs the copy subcommand: both --from and --to are required. The source is opened as an existing
 * Quorin data file and the target with creation allowed. Both stores are then passed to
 * db::copyDatabase, whose outcome becomes a message and an exit code.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/DatabaseCopy.h"
#include "db/SqlExecutor.h"

namespace quorin::cli {

int runCopy(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("复制的来源（数据文件或服务器地址）。"),
                                  QStringLiteral("PATH|URL"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("复制到的空数据库，通常是服务器：postgresql://user@host:5432/database"
                                               "（地址中不写密码：libpq 从 ~/.pgpass、PGPASSWORD 或服务文件读取）。"),
                                QStringLiteral("URL|PATH"));
    parser.addOption(from);
    parser.addOption(to);
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("把设备信息表、故障字段表、故障登记表、维修作业表及其回收站、导入批次和操作日志连同序号复制到一个空数据库，在一个事务中完成"
                                       "（要么全部、要么什么都不复制）；服务器的序号计数器移到复制来的序号之后。"),
                        exitCode))
        return exitCode;
    // QCommandLineParser has no required options, so both are checked after parsing. Either one
    // missing gives code 2 before any database is opened.
    if (!parser.isSet(from) || !parser.isSet(to)) {
        printError(QStringLiteral("quorin-cli copy：需要 --from 和 --to"));
        return kExitUsage;
    }
    auto source = openExistingDatabase(parser.value(from), exitCode);
    if (!source)
        return exitCode;
    QString error;
    auto target = db::DataStore::open(parser.value(to), db::DataStore::OpenMode::CreateIfMissing, error);
    if (!target) {
        printError(db::queryErrorMessage(error));
        return kExitDatabaseError;
    }
    const db::CopyOutcome outcome = db::copyDatabase(*source, *target);
    if (!outcome.ok) {
        printError(outcome.refused ? QStringLiteral("quorin-cli copy：%1").arg(outcome.message) : outcome.message);
        // A refused copy gets a "quorin-cli copy：" prefix and code 2. Any other failure prints the
        // message as it is and exits with 1.
        return outcome.refused ? kExitUsage : kExitDatabaseError;
    }
    printOut(outcome.message + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
