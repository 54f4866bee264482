/*
 * Runs the reliability analysis per fault type, or per fault type and model with --by-model. It
 * reads the cycle inputs through CycleInputOptions, plus a cost ratio, a sort key and an output
 * choice, and checks every option combination before the database is opened. After opening, it
 * resolves the equipment selection, runs the analysis and sorts the rows. It then writes exactly
 * one of three outputs: a PDF report with an optional plotted row, a spreadsheet CSV file, or CSV
 * on standard output.
 */
#include "cli/CliSupport.h"
#include "cli/CycleInputOptions.h"
#include "cli/Commands.h"

#include "db/TextHelpers.h"
#include "reliability/ReliabilityReport.h"
#include "reliability/ReliabilityRun.h"
#include "reliability/ReliabilityTable.h"
#include "reports/CycleReport.h"

#include <QDate>

namespace quorin::cli {

int runReliability(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    // The text passed here is the help for the minimum-gap option, in days, that CycleInputOptions
    // adds.
    const CycleInputOptions inputs(QStringLiteral("两条记录至少相隔几天才算新的失效而不是重复"));
    const QCommandLineOption costRatio(
        QStringLiteral("cost-ratio"),
        QStringLiteral("一次故障的费用与一次预防更换的费用之比 Cu/Cp（默认 %1）。")
            .arg(QString::fromLatin1(reliability::ReliabilityRequest::kDefaultCostRatioText)),
        QStringLiteral("文字"));
    const QCommandLineOption byModel(QStringLiteral("by-model"),
                                     QStringLiteral("按型号分组：每种故障类型按设备型号各出一行（没有型号的设备为“未填型号”），"
                                                    "表中“故障类型”之后加一列“型号”；某型号没有发生该故障的设备计为删失。"));
    const QCommandLineOption sort(QStringLiteral("sort"),
                                  QStringLiteral("排序键：窗口的列名 %1 之一；默认 序号。")
                                      .arg(reliability::reliabilityGridHeadings().join(u',')),
                                  QStringLiteral("排序键"));
    const QCommandLineOption descending(QStringLiteral("descending"), QStringLiteral("降序排列。"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("把打印的报表（设备可靠性分析报表）写到文件，而不是把 CSV 写到标准输出。"),
                                 QStringLiteral("文件"));
    const QCommandLineOption plot(QStringLiteral("plot"),
                                  QStringLiteral("与 --pdf 一起：表格之后画出哪种故障类型的威布尔图和可靠度曲线（按型号分组时也可写“类型（型号）”；默认：第一个有拟合结果的行）。"),
                                  QStringLiteral("名称"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("把结果表写到文件供电子表格使用（UTF-8 带字节顺序标记，像公式的文字加保护，数字为数值，"
                                                   "单位在列名中），要么完整写入，要么不写。"),
                                    QStringLiteral("文件"));
    parser.addOptions(inputs.options());
    parser.addOptions({costRatio, byModel, sort, descending, pdf, plot, output});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "按故障类型做可靠性分析（MTBF、MTTR、可用度；按“时间间隔不低于”减半天截断、计入删失的威布尔\n"
                "拟合，β、η、B10 的 90% 区间和 β=1 的检验；威布尔、指数、对数正态中 AIC 最小的分布；建议的定龄\n"
                "更换周期及其范围和节省比例；Laplace 趋势），把结果以 CSV（UTF-8）写到标准输出：数字保留四位小数，\n"
                "不存在的数值留空。维修作业表中的预防更换和修复结束当时的寿命（计为删失）并开始新的寿命。\n"
                "输入同 cycle（“频次不低于”不用），另加费用比。输入被拒绝时打印窗口的提示，\n"
                "退出码 2；--pdf 时没有可打印的内容也是 2；文件无法写入，退出码 3。"),
            exitCode))
        return exitCode;

    reliability::ReliabilityRequest request;
    QDate start;
    QDate end;
    // readInputs needs only the parser, so it runs before the database is opened. readSelection
    // needs the database and runs afterwards.
    if (!inputs.readInputs(parser, request.cycle, start, end))
        return kExitUsage;
    // The cost ratio is kept as text. When the option is absent, the request's own default stays.
    if (parser.isSet(costRatio))
        request.costRatio = parser.value(costRatio);
    request.byModel = parser.isSet(byModel);
    int sortColumn = 0;
    if (parser.isSet(sort)) {
        // The sort key must equal one of the grid headings exactly. Its position in that list
        // becomes the column index, and -1 means no match.
        sortColumn = int(reliability::reliabilityGridHeadings().indexOf(parser.value(sort)));
        if (sortColumn < 0) {
            printError(QStringLiteral("quorin-cli reliability：--sort 需要 %1 之一，而不是 '%2'")
                           .arg(reliability::reliabilityGridHeadings().join(u','), parser.value(sort)));
            return kExitUsage;
        }
    }
    // --pdf and --output both choose the destination, so they are mutually exclusive, and without
    // either the CSV goes to standard output.
    if (parser.isSet(pdf) && parser.isSet(output)) {
        printError(QStringLiteral("quorin-cli reliability：--pdf 和 --output 只能选一个"));
        return kExitUsage;
    }
    if (parser.isSet(plot) && !parser.isSet(pdf)) {
        printError(QStringLiteral("quorin-cli reliability：--plot 只与 --pdf 一起使用"));
        return kExitUsage;
    }

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    // A rejected selection leaves exitCode set by readSelection, and that value is returned.
    if (!inputs.readSelection(parser, QStringLiteral("reliability"), store->database(), request.cycle, exitCode))
        return exitCode;

    reliability::ReliabilityResult result = reliability::runReliabilityAnalysis(request, store->database());
    // Refused means the input was not acceptable and ends as a usage error. Failed means a
    // statement failed and ends as a database error.
    switch (result.status) {
    case analysis::CycleRunStatus::Refused:
        printError(result.message);
        return kExitUsage;
    case analysis::CycleRunStatus::Failed:
        printError(result.message);
        return kExitDatabaseError;
    case analysis::CycleRunStatus::Completed:
        break;
    }
    // The rows are sorted before any output is written, so the PDF, the CSV file and standard
    // output all show the same order.
    reliability::sortReliabilityRows(result.rows, sortColumn,
                                     parser.isSet(descending) ? analysis::SortDirection::Descending
                                                              : analysis::SortDirection::Ascending);
    if (parser.isSet(pdf)) {
        // Chooses the row to plot. With --plot it is the first row, in sorted order, whose fault
        // type or label matches case-insensitively. Without --plot it is the first row that has a
        // shown fit, and it may stay null.
        const reliability::ReliabilityRow *plotted = nullptr;
        for (const reliability::ReliabilityRow &row : result.rows) {
            const bool wanted = parser.isSet(plot) ? sameFoldedText(row.faultType, parser.value(plot))
                                                         || sameFoldedText(row.label(), parser.value(plot))
                                                   : bool(row.figures.shownFit());
            if (wanted) {
                plotted = &row;
                break;
            }
        }
        // Only a --plot name that matches no row is refused. When no row has a fit, a null plotted
        // row is passed on.
        if (parser.isSet(plot) && !plotted) {
            printError(QStringLiteral("quorin-cli reliability：故障类型 '%1' 没有结果行").arg(parser.value(plot)));
            return kExitUsage;
        }
        QString error;
        if (!reliability::writeReliabilityReportPdf(result.rows, reliability::reportInputsOf(request, result), plotted,
                                                    parser.value(pdf), &error)) {
            printError(error);
            // The writer's no-result message means nothing could be printed and counts as a usage
            // error. Any other failure is treated as a file error.
            return error == reports::kNoCycleResultMessage ? kExitUsage : kExitFileError;
        }
        return kExitOk;
    }
    if (parser.isSet(output)) {
        QString error;
        // The headings depend on --by-model, because grouping adds a model column after the fault
        // type.
        if (!writeCsvFile(parser.value(output), reliability::reliabilityCsvHeadings(request.byModel),
                          reliability::reliabilityCsvRows(result.rows), error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
    printOut(QString::fromUtf8(reliability::reliabilityCsv(result.rows, request.byModel, CsvForm::Stream)));
    return kExitOk;
}

} // namespace quorin::cli
