#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "sample/SampleData.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorin::cli {

namespace {
bool holdsData(const QSqlDatabase &database)
{
    QSqlQuery query(database);
    return query.exec(QStringLiteral(
               "SELECT (SELECT count(*) FROM 设备信息表) + (SELECT count(*) FROM 故障字段表)"
               " + (SELECT count(*) FROM 故障登记表)"))
        && query.next() && query.value(0).toLongLong() > 0;
}
} // namespace

int runSample(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption equipment(QStringLiteral("equipment"), QStringLiteral("Equipment to create (default 20)."), QStringLiteral("N"));
    const QCommandLineOption types(QStringLiteral("types"), QStringLiteral("Fault types to create (default 25)."), QStringLiteral("N"));
    const QCommandLineOption records(QStringLiteral("records"), QStringLiteral("Fault records to create (default 5000)."), QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day of the records, yyyy-MM-dd (default 2023-01-01)."), QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day of the records, yyyy-MM-dd (default 2025-12-31)."), QStringLiteral("DATE"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed; the same seed gives the same file (default 1)."), QStringLiteral("N"));
    parser.addOptions({equipment, types, records, from, to, seed});
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("Fills a new or empty Quorin data file with realistic sample data:\n"
                                       "equipment, fault types and fault records over a period."),
                        exitCode))
        return exitCode;

    db::SampleDataOptions options;
    qint64 equipmentCount = options.equipmentCount;
    qint64 typeCount = options.faultTypeCount;
    qint64 seedValue = qint64(options.seed);
    if (!readInteger(parser, equipment, 1, equipmentCount) || !readInteger(parser, types, 1, typeCount)
        || !readInteger(parser, records, 0, options.recordCount) || !readInteger(parser, seed, 0, seedValue)
        || !readDate(parser, from, options.from) || !readDate(parser, to, options.to))
        return kExitUsage;
    if (equipmentCount > 25974 || typeCount > 1000000) {
        printError(QStringLiteral("quorin-cli sample: at most 25974 equipment and 1000000 fault types"));
        return kExitUsage;
    }
    if (options.to < options.from) {
        printError(QStringLiteral("quorin-cli sample: --to is before --from"));
        return kExitUsage;
    }
    options.equipmentCount = int(equipmentCount);
    options.faultTypeCount = int(typeCount);
    options.seed = quint64(seedValue);
    if (!db::validSampleOptions(options)) {
        printError(QStringLiteral("quorin-cli sample: the options do not describe any sample data"));
        return kExitUsage;
    }

    const QString path = databasePath(parser);
    if (db::isServerUrl(path)) {
        printError(QStringLiteral("quorin-cli sample: sample data goes into a data file; move it to the server with "
                                  "'quorin-cli copy --from FILE --to URL'"));
        return kExitUsage;
    }
    const bool existed = QFileInfo::exists(path);
    QString error;
    auto store = db::DataStore::open(path, db::DataStore::OpenMode::CreateIfMissing, error);
    if (!store) {
        printError(db::queryErrorMessage(error));
        return kExitDatabaseError;
    }
    if (existed && !db::hasQuorinSchema(store->database())) {
        printError(QStringLiteral("quorin-cli sample: %1 is not a Quorin data file; it was not changed").arg(path));
        return kExitUsage;
    }
    if (holdsData(store->database())) {
        printError(QStringLiteral("quorin-cli sample: %1 already holds data; sample data goes into an empty file only").arg(path));
        return kExitUsage;
    }

    QElapsedTimer timer;
    timer.start();
    db::SampleDataSummary summary;
    QString message;
    if (!db::fillSampleData(store->database(), options, summary, message)) {
        // The options were checked above: what is left is the data file refusing a statement.
        printError(message);
        return kExitDatabaseError;
    }
    printOut(QStringLiteral("%1: %2 equipment, %3 fault types, %4 fault records (%5 s)\n")
                 .arg(store->filePath())
                 .arg(summary.equipment)
                 .arg(summary.faultTypes)
                 .arg(summary.records)
                 .arg(timer.elapsed() / 1000.0, 0, 'f', 2));
    return kExitOk;
}

} // namespace quorin::cli
