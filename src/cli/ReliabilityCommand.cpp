#include "cli/CliSupport.h"
#include "cli/CycleInputOptions.h"
#include "cli/Commands.h"

#include "analysis/CycleStatistics.h"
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
    const CycleInputOptions inputs(QStringLiteral("Days a gap must last to make a new failure rather than a repeat"));
    const QCommandLineOption costRatio(
        QStringLiteral("cost-ratio"),
        QStringLiteral("Cost of a failure over the cost of a preventive replacement, Cu/Cp (default %1).")
            .arg(QString::fromLatin1(reliability::ReliabilityRequest::kDefaultCostRatioText)),
        QStringLiteral("TEXT"));
    const QCommandLineOption sort(QStringLiteral("sort"),
                                  QStringLiteral("Sort key: one of the window's column headings %1; default 序号.")
                                      .arg(reliability::reliabilityGridHeadings().join(u',')),
                                  QStringLiteral("KEY"));
    const QCommandLineOption descending(QStringLiteral("descending"), QStringLiteral("Sort in descending order."));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Write the printed report (设备可靠性分析报表) to FILE instead of CSV to "
                                                "standard output."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption plot(QStringLiteral("plot"),
                                  QStringLiteral("With --pdf: the fault type whose Weibull plot and reliability curve "
                                                 "follow the table (default: the first row with a fit)."),
                                  QStringLiteral("NAME"));
    parser.addOptions(inputs.options());
    parser.addOptions({costRatio, sort, descending, pdf, plot});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "Runs the reliability analysis per fault type (MTBF, MTTR, availability, Weibull fits with\n"
                "censoring, B10 life, the recommended age-replacement cycle and the Laplace trend) and writes\n"
                "the result as CSV (UTF-8) to standard output: both fits, the trend statistic U, numbers with\n"
                "four decimals, empty cells where a figure does not exist. Inputs as for 'cycle', plus the\n"
                "cost ratio. A refused input prints the window's message and exits with 2; so does --pdf with\n"
                "nothing to print. A PDF file that cannot be written exits with 3."),
            exitCode))
        return exitCode;

    reliability::ReliabilityRequest request;
    QDate start;
    QDate end;
    if (!inputs.readInputs(parser, request.cycle, start, end))
        return kExitUsage;
    if (parser.isSet(costRatio))
        request.costRatio = parser.value(costRatio);
    int sortColumn = 0;
    if (parser.isSet(sort)) {
        sortColumn = int(reliability::reliabilityGridHeadings().indexOf(parser.value(sort)));
        if (sortColumn < 0) {
            printError(QStringLiteral("quorin-cli reliability: --sort needs one of %1, not '%2'")
                           .arg(reliability::reliabilityGridHeadings().join(u','), parser.value(sort)));
            return kExitUsage;
        }
    }
    if (parser.isSet(plot) && !parser.isSet(pdf)) {
        printError(QStringLiteral("quorin-cli reliability: --plot goes with --pdf"));
        return kExitUsage;
    }

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    if (!inputs.readSelection(parser, QStringLiteral("reliability"), store->database(), request.cycle, exitCode))
        return exitCode;

    reliability::ReliabilityResult result = reliability::runReliabilityAnalysis(request, store->database());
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
    reliability::sortReliabilityRows(result.rows, sortColumn,
                                     parser.isSet(descending) ? analysis::SortDirection::Descending
                                                              : analysis::SortDirection::Ascending);
    if (parser.isSet(pdf)) {
        const reliability::ReliabilityRow *plotted = nullptr;
        for (const reliability::ReliabilityRow &row : result.rows) {
            const bool wanted = parser.isSet(plot) ? analysis::sameKeyText(row.faultType, parser.value(plot))
                                                   : bool(row.figures.shownFit());
            if (wanted) {
                plotted = &row;
                break;
            }
        }
        if (parser.isSet(plot) && !plotted) {
            printError(QStringLiteral("quorin-cli reliability: no result row for fault type '%1'").arg(parser.value(plot)));
            return kExitUsage;
        }
        QString error;
        if (!reliability::writeReliabilityReportPdf(result.rows, reliability::reportInputsOf(request, result), plotted,
                                                    parser.value(pdf), &error)) {
            printError(error);
            return error == reports::kNoCycleResultMessage ? kExitUsage : kExitFileError;
        }
        return kExitOk;
    }
    printOut(QString::fromUtf8(reliability::reliabilityCsv(result.rows, CsvForm::Stream)));
    return kExitOk;
}

} // namespace quorin::cli
