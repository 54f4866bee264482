#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/CsvWriter.h"
#include "db/SqlExecutor.h"
#include "inspection/WorkRecords.h"

#include <QBuffer>
#include <QDate>

namespace quorin::cli {

namespace {

struct WorkOptions {
    QCommandLineOption equipment{QStringLiteral("equipment"), QStringLiteral("add: the equipment number; list: only it."),
                                 QStringLiteral("NO")};
    QCommandLineOption type{QStringLiteral("type"),
                            QStringLiteral("add: the fault type (failure mode) the work addresses; list: only it."),
                            QStringLiteral("NAME")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("add: the day of the work, yyyy-MM-dd (default: today)."),
                            QStringLiteral("DATE")};
    QCommandLineOption action{QStringLiteral("action"), QStringLiteral("add: 点检, 预防更换 or 修复."), QStringLiteral("ACTION")};
    QCommandLineOption result{QStringLiteral("result"),
                              QStringLiteral("add: 正常, 发现隐患 or 已处理 (default: 正常 after 点检, else 已处理)."),
                              QStringLiteral("RESULT")};
    QCommandLineOption by{QStringLiteral("by"), QStringLiteral("add: who did it (执行人)."), QStringLiteral("NAME")};
    QCommandLineOption note{QStringLiteral("note"), QStringLiteral("add: a note (备注)."), QStringLiteral("TEXT")};
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("list: the first day, yyyy-MM-dd; import: the CSV file "
                                           "(日期,设备编号,故障名称,作业[,结果,执行人,备注]; a 序号 column is ignored)."),
                            QStringLiteral("DATE|FILE")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("list: the last day, yyyy-MM-dd."), QStringLiteral("DATE")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("list: write the CSV to FILE for a spreadsheet instead of standard output."),
                              QStringLiteral("FILE")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"), QStringLiteral("import: check and report only; write nothing.")};
};

int addWork(const QCommandLineParser &parser, const WorkOptions &options)
{
    for (const QCommandLineOption *required : {&options.equipment, &options.type, &options.action}) {
        if (!parser.isSet(*required)) {
            printError(QStringLiteral("quorin-cli work add: --%1 is required").arg(required->names().constFirst()));
            return kExitUsage;
        }
    }
    inspection::WorkRecord record;
    record.date = QDate::currentDate();
    if (!readDate(parser, options.date, record.date))
        return kExitUsage;
    record.equipmentNo = parser.value(options.equipment);
    record.faultType = parser.value(options.type);
    record.action = parser.value(options.action).trimmed();
    record.result = parser.isSet(options.result) ? parser.value(options.result) : inspection::defaultResult(record.action);
    record.by = parser.value(options.by);
    record.note = parser.value(options.note);
    if (const std::optional<QString> refusal = inspection::workRecordRefusal(record)) {
        printError(QStringLiteral("quorin-cli work add: %1").arg(*refusal));
        return kExitUsage;
    }
    int exitCode = kExitOk;
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    QString message;
    const qint64 id = inspection::addWorkRecord(store->database(), record, message);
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
    if (!readDate(parser, options.from, filter.from) || !readDate(parser, options.to, filter.to))
        return kExitUsage;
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
    if (parser.isSet(options.output)) {
        QString error;
        if (!writeCsvFile(parser.value(options.output), inspection::workHeadings(), inspection::workCells(*records), error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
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
    if (!parser.isSet(options.from)) {
        printError(QStringLiteral("quorin-cli work import: --from FILE is required"));
        return kExitUsage;
    }
    int exitCode = kExitOk;
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const inspection::WorkImportPlan plan = inspection::readWorkCsv(parser.value(options.from));
    if (!plan.fileError.isEmpty()) {
        printError(QStringLiteral("quorin-cli work import: %1").arg(plan.fileError));
        return kExitUsage;
    }
    QString report = QStringLiteral("文件编码: %1\n正确记录: %2 行\n错误记录: %3 行\n")
                         .arg(plan.encoding)
                         .arg(plan.rows.size())
                         .arg(plan.refusals.size());
    for (const inspection::WorkImportRefusal &refusal : plan.refusals)
        report += QStringLiteral("第%1行: %2\n").arg(refusal.line).arg(refusal.reason);
    printOut(report);
    if (parser.isSet(options.dryRun)) {
        printOut(QStringLiteral("试运行: 未写入任何数据\n"));
        return kExitOk;
    }
    QString message;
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
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const WorkOptions options;
    parser.addOptions({options.equipment, options.type, options.date, options.action, options.result, options.by, options.note,
                       options.from, options.to, options.output, options.dryRun});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "The work records (维修作业表): what was done to a machine against one failure mode.\n"
                "  work add --equipment NO --type NAME --date yyyy-MM-dd --action 点检|预防更换|修复\n"
                "           [--result 正常|发现隐患|已处理] [--by NAME] [--note TEXT]\n"
                "  work list [--from D] [--to D] [--equipment NO] [--type NAME] [--output FILE]\n"
                "           CSV 序号,日期,设备编号,故障名称,作业,结果,执行人,备注, newest first\n"
                "  work import --from FILE [--dry-run]   the same columns, every row checked; the good rows\n"
                "           are written in one transaction and each refused row is named.\n"
                "A 预防更换 or 修复 restarts the age of that equipment and fault type; a 点检 with 正常 moves\n"
                "its inspection one lead time on."),
            exitCode, 1))
        return exitCode;
    const QString action = parser.positionalArguments().value(1);
    if (action == QLatin1String("add"))
        return addWork(parser, options);
    if (action == QLatin1String("list"))
        return listWork(parser, options);
    if (action == QLatin1String("import"))
        return importWork(parser, options);
    printError(QStringLiteral("quorin-cli work: say 'add', 'list' or 'import' (see quorin-cli work --help)"));
    return kExitUsage;
}

} // namespace quorin::cli
