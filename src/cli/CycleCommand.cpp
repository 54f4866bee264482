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
    const CycleInputOptions inputs(QStringLiteral("Days a gap must last to count as a fault cycle"));
    const QCommandLineOption sort(QStringLiteral("sort"),
                                  QStringLiteral("Sort key: one of the column headings %1 (or the field names ID, gzlx, "
                                                 "pjgzzq, pjtjsj, mingzzq, maxgzzq, tjybsl, lbgx, sk); default 序号.")
                                      .arg(analysis::cycleSortKeys().join(u',')),
                                  QStringLiteral("KEY"));
    const QCommandLineOption descending(QStringLiteral("descending"), QStringLiteral("Sort in descending order."));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Write the printed report (设备故障周期统计报表, A4 unless a default printer "
                                                "says otherwise) to FILE instead of CSV to standard output."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the result table to FILE for a spreadsheet (UTF-8 with byte order "
                                                   "mark, formula-like text guarded), whole or not at all."),
                                    QStringLiteral("FILE"));
    parser.addOptions(inputs.options());
    parser.addOptions({sort, descending, pdf, output});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "Runs the preventive-maintenance fault-cycle analysis on a data file and writes the result\n"
                "table as CSV (UTF-8) to standard output, rows in the order the analysis window shows them.\n"
                "Equipment and fault types are taken in the order of the window's lists: ascending text order\n"
                "by Chinese (zh_CN, pinyin) collation with letter case ignored, the same on every machine\n"
                "whatever its locale. Names given with --equipment and --type match ignoring letter case.\n"
                "A refused input prints the window's message and exits with 2; so does --pdf with nothing to\n"
                "print. A PDF file that cannot be written exits with 3."),
            exitCode))
        return exitCode;

    if (parser.isSet(pdf) && parser.isSet(output)) {
        printError(QStringLiteral("quorin-cli cycle: give either --pdf or --output"));
        return kExitUsage;
    }

    analysis::CycleAnalysisRequest request;
    QDate start;
    QDate end;
    if (!inputs.readInputs(parser, request, start, end))
        return kExitUsage;
    if (parser.isSet(sort)) {
        if (!analysis::cycleSortColumn(parser.value(sort))) {
            printError(QStringLiteral("quorin-cli cycle: --sort needs one of %1, not '%2'")
                           .arg(analysis::cycleSortKeys().join(u','), parser.value(sort)));
            return kExitUsage;
        }
        request.sortKey = parser.value(sort);
    }
    request.sortDirection = parser.isSet(descending) ? analysis::SortDirection::Descending
                                                     : analysis::SortDirection::Ascending;

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    if (!inputs.readSelection(parser, QStringLiteral("cycle"), store->database(), request, exitCode))
        return exitCode;

    const analysis::CycleAnalysisResult result = analysis::RunCycleAnalysis(request, store->database());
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
        if (!writeCsvFile(parser.value(output), analysis::cycleResultHeadings(), analysis::cycleResultCells(result.rows),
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
