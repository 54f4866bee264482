#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/DatabaseCopy.h"
#include "db/SqlExecutor.h"

namespace quorin::cli {

int runCopy(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The database to copy from (a data file or a server URL)."),
                                  QStringLiteral("PATH|URL"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("The empty database to copy into, typically a server: postgresql://user@host:5432/"
                                               "database (no password in it: libpq reads ~/.pgpass, PGPASSWORD or a service file)."),
                                QStringLiteral("URL|PATH"));
    parser.addOption(from);
    parser.addOption(to);
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("Copies the equipment register, the fault catalogue and the fault log with their 序号 numbers "
                                       "into an empty database, in one transaction (all or nothing); a server's number counters "
                                       "are moved past the copied numbers."),
                        exitCode))
        return exitCode;
    if (!parser.isSet(from) || !parser.isSet(to)) {
        printError(QStringLiteral("quorin-cli copy: needs --from and --to"));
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
        printError(outcome.refused ? QStringLiteral("quorin-cli copy: %1").arg(outcome.message) : outcome.message);
        return outcome.refused ? kExitUsage : kExitDatabaseError;
    }
    printOut(outcome.message + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
