/*
 * Runs the cycle subcommand. It reads the shared cycle inputs and an optional sort key and
 * direction, opens the data file, resolves the equipment and fault-type selection against the
 * file's lists, and calls analysis::RunCycleAnalysis. Completed rows go to one sink only: a PDF
 * report with --pdf, a spreadsheet CSV file with --output, or otherwise a CSV stream on standard
 * output. Every check that needs no data runs before the file is opened, so bad arguments never
 * touch the database.
 */
#include "cli/CliSupport.h"
#include "cli/CycleInputOptions.h"
#include "cli/Commands.h"

#include "analysis/CycleAnalysisRun.h"
#include "analysis/ResultCsv.h"
#include "analysis/ResultSorting.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include "reports/CycleReport.h"

#include <QDate>

namespace quorin::cli {

int runCycle(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    // The text only fills in the help of --min-interval for this analysis.
    const CycleInputOptions inputs(QStringLiteral("两次故障至少相隔几天才算一个故障周期"));
    const QCommandLineOption sort(QStringLiteral("sort"),
                                  QStringLiteral("排序键：列名 %1 之一（或字段名 ID、gzlx、pjgzzq、pjtjsj、mingzzq、maxgzzq、"
                                                 "tjybsl、lbgx、sk）；默认 序号。")
                                      .arg(analysis::cycleSortKeys().join(u',')),
                                  QStringLiteral("排序键"));
    const QCommandLineOption descending(QStringLiteral("descending"), QStringLiteral("降序排列。"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("把打印的报表（设备故障周期统计报表，A4，除非默认打印机另有设置）写到文件，"
                                                "而不是把 CSV 写到标准输出。"),
                                 QStringLiteral("文件"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("把结果表写到文件供电子表格使用（UTF-8 带字节顺序标记，像公式的文字加保护，数字为数值，"
                                                   "单位在列名中），要么完整写入，要么不写。"),
                                    QStringLiteral("文件"));
    parser.addOptions(inputs.options());
    parser.addOptions({sort, descending, pdf, output});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "对数据文件做预防维修故障周期分析，把结果表以 CSV（UTF-8）写到标准输出，行序与分析窗口相同。\n"
                "设备和故障类型按窗口列表的顺序：按中文（zh_CN，拼音）排序规则升序、不分大小写，\n"
                "在任何区域设置的机器上都一样。--equipment 和 --type 给出的名称匹配时不分大小写。\n"
                "输入被拒绝时打印窗口的提示，退出码 2；--pdf 时没有可打印的内容也是 2；\n"
                "文件无法写入，退出码 3。"),
            exitCode))
        return exitCode;

    if (parser.isSet(pdf) && parser.isSet(output)) {
        printError(QStringLiteral("quorin-cli cycle：--pdf 和 --output 只能选一个"));
        return kExitUsage;
    }

    analysis::CycleAnalysisRequest request;
    QDate start;
    QDate end;
    if (!inputs.readInputs(parser, request, start, end))
        return kExitUsage;
    if (parser.isSet(sort)) {
        // An unknown key is refused here with the list of valid keys. The text as typed, not a
        // resolved column, is what is stored in the request.
        if (!analysis::cycleSortColumn(parser.value(sort))) {
            printError(QStringLiteral("quorin-cli cycle：--sort 需要 %1 之一，而不是 '%2'")
                           .arg(analysis::cycleSortKeys().join(u','), parser.value(sort)));
            return kExitUsage;
        }
        request.sortKey = parser.value(sort);
    }
    // The direction is always set, so the absence of --descending means ascending whatever default
    // the request carried.
    request.sortDirection = parser.isSet(descending) ? analysis::SortDirection::Descending
                                                     : analysis::SortDirection::Ascending;

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    // readSelection sets exitCode itself: 1 when the lists cannot be read, and 2 for a name found
    // in neither list.
    if (!inputs.readSelection(parser, QStringLiteral("cycle"), store->database(), request, exitCode))
        return exitCode;

    const analysis::CycleAnalysisResult result = analysis::RunCycleAnalysis(request, store->database());
    // A refusal exits with 2 like other rejected inputs, a failure exits with 1, and only
    // Completed goes on to output.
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
    if (parser.isSet(pdf)) {
        QString error;
        // The three box values reach the report as the typed text. start and end are the QDate
        // values readInputs filled in, defaults included.
        if (!reports::writeCycleReportPdf(analysis::cycleResultRecords(result.rows), request.minFrequency, request.minInterval, request.maintenanceCycle,
                                          start, end, parser.value(pdf), &error)) {
            printError(error);
            // Nothing to print is the inputs' outcome, like a refusal; a file that cannot be
            // written is a failure of its own.
            return error == reports::kNoCycleResultMessage ? kExitUsage : kExitFileError;
        }
        return kExitOk;
    }
    if (parser.isSet(output)) {
        QString error;
        // Any failure to write the file is a file error, exit code 3.
        if (!writeCsvFile(parser.value(output), analysis::cycleSpreadsheetHeadings(), analysis::cycleResultCells(result.rows),
                          error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
    // No byte order mark on a stream: its first line is the header.
    printOut(QString::fromUtf8(analysis::cycleResultCsv(result.rows, CsvForm::Stream)));
    return kExitOk;
}

} // namespace quorin::cli
