/*
 * Implements the work command. runWork registers the shared options once and dispatches on the
 * second positional argument to add, list or import. Each action checks its own required options
 * before opening an existing database, so usage errors return kExitUsage without touching the
 * data. add builds and checks one WorkRecord before inserting it. list writes filtered records as
 * CSV to a file or to standard output. import reads and checks a CSV plan, reports the check, and
 * writes the accepted rows unless --dry-run is set.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/CsvWriter.h"
#include "db/SqlExecutor.h"
#include "inspection/WorkRecords.h"

#include <QBuffer>
#include <QDate>

namespace quorin::cli {

namespace {

// One instance holds every option of all three actions. Some options, such as from, mean different
// things per action, so the same object is registered once in runWork and read by whichever action
// runs.
struct WorkOptions {
    QCommandLineOption equipment{QStringLiteral("equipment"), QStringLiteral("add：设备编号；list：只列这台设备。"),
                                 QStringLiteral("设备编号")};
    QCommandLineOption type{QStringLiteral("type"),
                            QStringLiteral("add：作业针对的故障类型（失效模式）；list：只列这种故障类型。"),
                            QStringLiteral("名称")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("add：作业日期，yyyy-MM-dd（默认：今天）。"),
                            QStringLiteral("日期")};
    QCommandLineOption action{QStringLiteral("action"), QStringLiteral("add：点检、预防更换或修复。"), QStringLiteral("作业")};
    QCommandLineOption result{QStringLiteral("result"),
                              QStringLiteral("add：正常、发现隐患或已处理（默认：点检为正常，其他为已处理）。"),
                              QStringLiteral("结果")};
    QCommandLineOption by{QStringLiteral("by"), QStringLiteral("add：执行人。"), QStringLiteral("名称")};
    QCommandLineOption note{QStringLiteral("note"), QStringLiteral("add：备注。"), QStringLiteral("文字")};
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("list：第一天，yyyy-MM-dd；import：CSV 文件"
                                           "（日期,设备编号,故障名称,作业[,结果,执行人,备注]；序号列不读）。"),
                            QStringLiteral("日期|文件")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("list：最后一天，yyyy-MM-dd。"), QStringLiteral("日期")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("list：把 CSV 写到文件供电子表格使用，而不是写到标准输出。"),
                              QStringLiteral("文件")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"), QStringLiteral("import：只检查并报告，什么都不写入。")};
};

int addWork(const QCommandLineParser &parser, const WorkOptions &options)
{
    // Stops at the first missing option and names it by its first name; a missing --type, for
    // example, prints an error naming --type and returns kExitUsage.
    for (const QCommandLineOption *required : {&options.equipment, &options.type, &options.action}) {
        if (!parser.isSet(*required)) {
            printError(QStringLiteral("quorin-cli work add：需要 --%1").arg(required->names().constFirst()));
            return kExitUsage;
        }
    }
    inspection::WorkRecord record;
    // Today is the default; when --date is given, readDate may replace it, and a bad date is a
    // usage error.
    record.date = QDate::currentDate();
    if (!readDate(parser, options.date, record.date))
        return kExitUsage;
    record.equipmentNo = parser.value(options.equipment);
    record.faultType = parser.value(options.type);
    record.action = parser.value(options.action).trimmed();
    // Without --result the default comes from the action; per the option help, that is normal for
    // an inspection and handled otherwise.
    record.result = parser.isSet(options.result) ? parser.value(options.result) : inspection::defaultResult(record.action);
    record.by = parser.value(options.by);
    record.note = parser.value(options.note);
    // The record is checked before the database is opened, so a refused record never needs the
    // store.
    if (const std::optional<QString> refusal = inspection::workRecordRefusal(record)) {
        printError(QStringLiteral("quorin-cli work add：%1").arg(*refusal));
        return kExitUsage;
    }
    int exitCode = kExitOk;
    // When no store comes back, openExistingDatabase has set exitCode, and that code is returned
    // unchanged.
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    QString message;
    const qint64 id = inspection::addWorkRecord(store->database(), record, message);
    // An id of 0 marks failure, with the reason left in message.
    if (id == 0) {
        printError(message);
        return kExitDatabaseError;
    }
    printOut(QStringLiteral("已登记维修作业 %1\n").arg(id));
    return kExitOk;
}

int listWork(const QCommandLineParser &parser, const WorkOptions &options)
{
    inspection::WorkFilter filter;
    // The || short-circuits: a bad --from stops before --to is read, and either bad date is a
    // usage error.
    if (!readDate(parser, options.from, filter.from) || !readDate(parser, options.to, filter.to))
        return kExitUsage;
    // Unset options give empty strings, which the filter receives as they are.
    filter.equipmentNo = parser.value(options.equipment);
    filter.faultType = parser.value(options.type);
    int exitCode = kExitOk;
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    QString message;
    const std::optional<QList<inspection::WorkRecord>> records = inspection::listWorkRecords(store->database(), filter, message);
    if (!records) {
        printError(message);
        return kExitDatabaseError;
    }
    // With --output the rows go to a spreadsheet file through writeCsvFile, and nothing is printed
    // to standard output.
    if (parser.isSet(options.output)) {
        QString error;
        if (!writeCsvFile(parser.value(options.output), inspection::workHeadings(), inspection::workCells(*records), error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
    // Otherwise the CSV is built in memory in stream form and printed as UTF-8 text in a single
    // printOut call.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, CsvForm::Stream);
    writer.writeTextRow(inspection::workHeadings());
    for (const CsvRow &line : inspection::workCells(*records))
        writer.writeRow(line);
    printOut(QString::fromUtf8(bytes));
    return kExitOk;
}

int importWork(const QCommandLineParser &parser, const WorkOptions &options)
{
    // Here --from names the CSV file, not a date.
    if (!parser.isSet(options.from)) {
        printError(QStringLiteral("quorin-cli work import：需要 --from 文件"));
        return kExitUsage;
    }
    int exitCode = kExitOk;
    // The database is opened before the file is read, so a missing database is reported even on a
    // dry run.
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const inspection::WorkImportPlan plan = inspection::readWorkCsv(parser.value(options.from));
    // A non-empty fileError ends the import as a usage error before any check is reported.
    if (!plan.fileError.isEmpty()) {
        printError(QStringLiteral("quorin-cli work import：%1").arg(plan.fileError));
        return kExitUsage;
    }
    // The check report (encoding, accepted row count and refusals) is printed on both dry and real
    // runs.
    printImportCheck(plan.encoding, plan.rows.size(), plan.refusals);
    if (parser.isSet(options.dryRun)) {
        printOut(QStringLiteral("试运行: 未写入任何数据\n"));
        return kExitOk;
    }
    QString message;
    // All accepted rows go in one call; per the command help, they are written in one transaction.
    if (!inspection::addWorkRecords(store->database(), plan.rows, message)) {
        printError(message);
        return kExitDatabaseError;
    }
    printOut(QStringLiteral("已导入 %1 条维修作业\n").arg(plan.rows.size()));
    return kExitOk;
}

} // namespace

int runWork(const QStringList &args)
{
    // The database option is added beside the work options, so every action accepts --db.
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const WorkOptions options;
    parser.addOptions({options.equipment, options.type, options.date, options.action, options.result, options.by, options.note,
                       options.from, options.to, options.output, options.dryRun});
    int exitCode = kExitOk;
    // When parsing fails or help is shown, parseArguments returns false and runWork returns the
    // exitCode it set.
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "维修作业记录（维修作业表）：针对一种失效模式对一台设备做了什么。\n"
                "  work add --equipment NO --type NAME --date yyyy-MM-dd --action 点检|预防更换|修复\n"
                "           [--result 正常|发现隐患|已处理] [--by NAME] [--note TEXT]\n"
                "  work list [--from D] [--to D] [--equipment NO] [--type NAME] [--output FILE]\n"
                "           CSV 序号,日期,设备编号,故障名称,作业,结果,执行人,备注，最新的在前\n"
                "  work import --from FILE [--dry-run]   同样的列，逐行检查；合格的行在一个事务中写入，\n"
                "           每个被拒绝的行都列出。\n"
                "预防更换或修复使该设备该故障类型的寿命重新计算；点检结果为正常时，点检日期顺延一个提前期。"),
            exitCode, 1))
        return exitCode;
    // Position 0 holds the command name, so the action is at position 1. A missing action becomes
    // an empty string and falls through to the error below.
    const QString action = parser.positionalArguments().value(1);
    if (action == QLatin1String("add"))
        return addWork(parser, options);
    if (action == QLatin1String("list"))
        return listWork(parser, options);
    if (action == QLatin1String("import"))
        return importWork(parser, options);
    printError(QStringLiteral("quorin-cli work：请给出 add、list 或 import（见 quorin-cli work --help）"));
    return kExitUsage;
}

} // namespace quorin::cli
