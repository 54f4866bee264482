/*
 * Runs the equipment subcommand, which takes one operand. list writes the register as CSV to
 * standard output or to a file, and import reads a CSV file into the register. runEquipment
 * declares the options of both actions and dispatches on the word after the subcommand name, and
 * each action opens the data file itself. An import is checked row by row and written only when no
 * row is refused.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/CsvWriter.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "masterdata/EquipmentRegister.h"

#include <QBuffer>

namespace quorin::cli {

namespace {

// Gives one text row per equipment in the order given. An invalid in-service date becomes an empty
// cell rather than text.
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
    // The stream form is written into memory through a QBuffer, headings first, and then printed
    // with a single printOut call.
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
        printError(QStringLiteral("quorin-cli equipment import：需要 --from 文件"));
        return kExitUsage;
    }
    int exitCode = kExitOk;
    // The data file is opened before the CSV is read, so a bad data file is reported before any
    // problem in the input file.
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const masterdata::EquipmentImportPlan plan = masterdata::readEquipmentCsv(parser.value(from));
    // A file-level problem gives code 2, and no row report is printed.
    if (!plan.fileError.isEmpty()) {
        printError(QStringLiteral("quorin-cli equipment import：%1").arg(plan.fileError));
        return kExitUsage;
    }
    // The row report is printed even when rows are refused, so every refused line is shown before
    // the refusal message.
    printImportCheck(plan.encoding, plan.rows.size(), plan.refusals);
    if (!plan.refusals.isEmpty()) {
        // The register is one list: half of a file would leave it in a state nobody wrote.
        printError(QStringLiteral("quorin-cli equipment import：请改正以上各行；什么都没有写入。"));
        return kExitUsage;
    }
    // A dry run stops after the check, with the data file opened but nothing written.
    if (parser.isSet(dryRun)) {
        printOut(QStringLiteral("试运行: 未写入任何数据\n"));
        return kExitOk;
    }
    const masterdata::EquipmentImportResult result = masterdata::writeEquipmentImport(store->database(), plan);
    if (!result.ok) {
        printError(result.message);
        // db::isErrorMessage decides whether the failure is a database error (1) or a refused
        // input (2).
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
                                    QStringLiteral("list：把 CSV 写到文件供电子表格使用（UTF-8 带字节顺序标记），而不是写到标准输出。"),
                                    QStringLiteral("文件"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("import：CSV 文件，列为 设备编号,设备名称,型号,位置,投用日期（UTF-8 或 "
                                                 "GB18030；只有设备编号是必需的）。"),
                                  QStringLiteral("文件"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("import：只检查并报告，什么都不写入。"));
    parser.addOptions({output, from, dryRun});
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("设备信息表。\n"
                                       "  equipment list    以 CSV（设备编号,设备名称,型号,位置,投用日期）写到标准输出\n"
                                       "  equipment import  从 --from 文件读入同样的列：已登记的编号更新（设备名称为空时\n"
                                       "                    保留原名称），新的编号加入；先逐行检查，要么全部写入，要么不写。"),
                        exitCode, 1))
        return exitCode;
    // Positional argument 0 is the subcommand itself, so the action is at index 1. value(1) gives
    // an empty string when no action was given, which falls through to the error below.
    const QString action = parser.positionalArguments().value(1);
    if (action == QLatin1String("list"))
        return listEquipment(parser, output);
    if (action == QLatin1String("import"))
        return importEquipment(parser, from, dryRun);
    printError(QStringLiteral("quorin-cli equipment：请给出 list 或 import（见 quorin-cli equipment --help）"));
    return kExitUsage;
}

} // namespace quorin::cli
