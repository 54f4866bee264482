#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/CsvWriter.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "masterdata/EquipmentRegister.h"

#include <QBuffer>

namespace quorin::cli {

namespace {

QList<CsvRow> equipmentCells(const QList<masterdata::EquipmentDetails> &rows)
{
    QList<CsvRow> lines;
    lines.reserve(rows.size());
    for (const masterdata::EquipmentDetails &row : rows)
        lines << csvTextRow({row.number, row.name, row.model, row.location,
                             row.inService.isValid() ? dateText(row.inService) : QString()});
    return lines;
}

int listEquipment(const QCommandLineParser &parser, const QCommandLineOption &output)
{
    int exitCode = kExitOk;
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    QString message;
    const std::optional<QList<masterdata::EquipmentDetails>> rows = masterdata::equipmentDetails(store->database(), message);
    if (!rows) {
        printError(message);
        return kExitDatabaseError;
    }
    if (parser.isSet(output)) {
        QString error;
        if (!writeCsvFile(parser.value(output), masterdata::equipmentCsvHeadings(), equipmentCells(*rows), error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, CsvForm::Stream);
    writer.writeTextRow(masterdata::equipmentCsvHeadings());
    for (const CsvRow &line : equipmentCells(*rows))
        writer.writeRow(line);
    printOut(QString::fromUtf8(bytes));
    return kExitOk;
}

int importEquipment(const QCommandLineParser &parser, const QCommandLineOption &from, const QCommandLineOption &dryRun)
{
    if (!parser.isSet(from)) {
        printError(QStringLiteral("quorin-cli equipment import: --from FILE is required"));
        return kExitUsage;
    }
    int exitCode = kExitOk;
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const masterdata::EquipmentImportPlan plan = masterdata::readEquipmentCsv(parser.value(from));
    if (!plan.fileError.isEmpty()) {
        printError(QStringLiteral("quorin-cli equipment import: %1").arg(plan.fileError));
        return kExitUsage;
    }
    QString report = QStringLiteral("文件编码: %1\n正确记录: %2 行\n错误记录: %3 行\n")
                         .arg(plan.encoding)
                         .arg(plan.rows.size())
                         .arg(plan.refusals.size());
    for (const masterdata::EquipmentImportRefusal &refusal : plan.refusals)
        report += QStringLiteral("第%1行: %2\n").arg(refusal.line).arg(refusal.reason);
    printOut(report);
    if (!plan.refusals.isEmpty()) {
        // The register is one list: half of a file would leave it in a state nobody wrote.
        printError(QStringLiteral("quorin-cli equipment import: correct the rows above; nothing was written."));
        return kExitUsage;
    }
    if (parser.isSet(dryRun)) {
        printOut(QStringLiteral("试运行: 未写入任何数据\n"));
        return kExitOk;
    }
    const masterdata::EquipmentImportResult result = masterdata::writeEquipmentImport(store->database(), plan);
    if (!result.ok) {
        printError(result.message);
        return db::isErrorMessage(result.message) ? kExitDatabaseError : kExitUsage;
    }
    printOut(result.message + u'\n');
    return kExitOk;
}

} // namespace

int runEquipment(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("list: write the CSV to FILE for a spreadsheet (with the UTF-8 byte "
                                                   "order mark) instead of standard output."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("import: the CSV file, 设备编号,设备名称,型号,位置,投用日期 (UTF-8 or "
                                                 "GB18030; only 设备编号 is required)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("import: check and report only; write nothing."));
    parser.addOptions({output, from, dryRun});
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("The equipment register.\n"
                                       "  equipment list    CSV 设备编号,设备名称,型号,位置,投用日期 to standard output\n"
                                       "  equipment import  the same columns from --from FILE: registered numbers are\n"
                                       "                    updated (an empty name keeps the registered one), new ones\n"
                                       "                    added; every row is checked first, all or nothing."),
                        exitCode, 1))
        return exitCode;
    const QString action = parser.positionalArguments().value(1);
    if (action == QLatin1String("list"))
        return listEquipment(parser, output);
    if (action == QLatin1String("import"))
        return importEquipment(parser, from, dryRun);
    printError(QStringLiteral("quorin-cli equipment: say 'list' or 'import' (see quorin-cli equipment --help)"));
    return kExitUsage;
}

} // namespace quorin::cli
