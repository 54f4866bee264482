/*
 * Fills a new or empty data file with generated sample equipment, fault types and fault records.
 * All counts, dates and the seed are checked first. Server URLs are refused, a pre-existing file
 * must already carry the Quorin schema and hold no rows, and then fillSampleData writes and its
 * summary is printed with the elapsed time.
 */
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
// Adds the row counts of the three tables into one number, and any row at all makes it true. A
// failed query also returns false, so it is read as empty.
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
    const QCommandLineOption equipment(QStringLiteral("equipment"), QStringLiteral("设备台数（默认 20）。"), QStringLiteral("N"));
    const QCommandLineOption types(QStringLiteral("types"), QStringLiteral("故障类型数（默认 25）。"), QStringLiteral("N"));
    const QCommandLineOption records(QStringLiteral("records"), QStringLiteral("故障记录条数（默认 5000）。"), QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("记录的第一天，yyyy-MM-dd（默认 2023-01-01）。"), QStringLiteral("日期"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("记录的最后一天，yyyy-MM-dd（默认 2025-12-31）。"), QStringLiteral("日期"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("随机种子；同一种子得到同一文件（默认 1）。"), QStringLiteral("N"));
    parser.addOptions({equipment, types, records, from, to, seed});
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("向新的或空的 Quorin 数据文件填入逼真的示例数据：\n"
                                       "一段时间内的设备、故障类型和故障记录。"),
                        exitCode))
        return exitCode;

    db::SampleDataOptions options;
    // These locals start at the option struct's defaults. readInteger receives them, so each
    // default stays when its option is absent.
    qint64 equipmentCount = options.equipmentCount;
    qint64 typeCount = options.faultTypeCount;
    qint64 seedValue = qint64(options.seed);
    // Equipment and type counts must be at least 1, while the record count and the seed may be 0.
    if (!readInteger(parser, equipment, 1, equipmentCount) || !readInteger(parser, types, 1, typeCount)
        || !readInteger(parser, records, 0, options.recordCount) || !readInteger(parser, seed, 0, seedValue)
        || !readDate(parser, from, options.from) || !readDate(parser, to, options.to))
        return kExitUsage;
    // The upper limits are checked on the 64-bit values before they are narrowed to int below.
    if (equipmentCount > 25974 || typeCount > 1000000) {
        printError(QStringLiteral("quorin-cli sample：设备最多 25974 台，故障类型最多 1000000 种"));
        return kExitUsage;
    }
    if (options.to < options.from) {
        printError(QStringLiteral("quorin-cli sample：--to 早于 --from"));
        return kExitUsage;
    }
    // The casts are safe only because the limits above have already been checked.
    options.equipmentCount = int(equipmentCount);
    options.faultTypeCount = int(typeCount);
    options.seed = quint64(seedValue);
    // A last check on the assembled options, for combinations that would yield no sample data.
    if (!db::validSampleOptions(options)) {
        printError(QStringLiteral("quorin-cli sample：这些选项得不到任何示例数据"));
        return kExitUsage;
    }

    const QString path = databasePath(parser);
    if (db::isServerUrl(path)) {
        printError(QStringLiteral("quorin-cli sample：示例数据只写入数据文件；再用 "
                                  "“quorin-cli copy --from 文件 --to 地址”移到服务器"));
        return kExitUsage;
    }
    // Existence is recorded before opening, because CreateIfMissing makes the file. Only a file
    // that already existed is checked for the schema.
    const bool existed = QFileInfo::exists(path);
    QString error;
    auto store = db::DataStore::open(path, db::DataStore::OpenMode::CreateIfMissing, error);
    if (!store) {
        printError(db::queryErrorMessage(error));
        return kExitDatabaseError;
    }
    if (existed && !db::hasQuorinSchema(store->database())) {
        printError(QStringLiteral("quorin-cli sample：%1 不是 Quorin 数据文件，未作改动").arg(path));
        return kExitUsage;
    }
    // Any existing row refuses the command, so sample data is never mixed into real records.
    if (holdsData(store->database())) {
        printError(QStringLiteral("quorin-cli sample：%1 中已有数据；示例数据只写入空文件").arg(path));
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
    // Elapsed milliseconds are shown as seconds with two decimals. For example, 1234 ms prints as
    // 1.23.
    printOut(QStringLiteral("%1：设备 %2 台，故障类型 %3 种，故障记录 %4 条（%5 秒）\n")
                 .arg(store->filePath())
                 .arg(summary.equipment)
                 .arg(summary.faultTypes)
                 .arg(summary.records)
                 .arg(timer.elapsed() / 1000.0, 0, 'f', 2));
    return kExitOk;
}

} // namespace quorin::cli
