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
    if (!parseArguments(parser, args, QStringLiteral("建立一个空的 Quorin 数据文件（含三张表）。"), exitCode))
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
            printOut(QStringLiteral("已在 %1 中建立数据表\n").arg(store->filePath()));
            return kExitOk;
        }
        if (db::hasQuorinSchema(store->database())) {
            printOut(QStringLiteral("%1 中已有 Quorin 的数据表，未作改动。\n").arg(store->filePath()));
            return kExitOk;
        }
        printError(QStringLiteral("quorin-cli init：%1 中有其他数据表，未作改动").arg(store->filePath()));
        return kExitUsage;
    }
    if (QFileInfo::exists(path)) {
        // Never touch a file that is not ours: open it only to look.
        QString error;
        auto store = db::DataStore::open(path, db::DataStore::OpenMode::ExistingOnly, error);
        if (store && store->schemaProblem().isEmpty()) {
            // A file with no table at all (an interrupted creation) has just been completed.
            if (store->created())
                printOut(QStringLiteral("已补全 %1\n").arg(store->filePath()));
            else
                printOut(QStringLiteral("%1 已是 Quorin 数据文件，未作改动。\n").arg(path));
            return kExitOk;
        }
        printError(QStringLiteral("quorin-cli init：%1 已存在且不是 Quorin 数据文件，未作改动（%2）")
                       .arg(path, store ? store->schemaProblem() : error));
        return kExitUsage;
    }
    QString error;
    auto store = db::DataStore::open(path, db::DataStore::OpenMode::CreateIfMissing, error);
    if (!store) {
        printError(db::queryErrorMessage(error));
        return kExitDatabaseError;
    }
    printOut(QStringLiteral("已建立 %1\n").arg(store->filePath()));
    return kExitOk;
}

} // namespace quorin::cli
