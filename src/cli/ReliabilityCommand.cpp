#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "analysis/AnalysisLists.h"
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
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("First day of the period, yyyy-MM-dd (default %1).")
                                      .arg(dateText(analysis::defaultStartDate())),
                                  QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day of the period, yyyy-MM-dd (default today)."),
                                QStringLiteral("DATE"));
    const QCommandLineOption minFrequency(
        QStringLiteral("min-frequency"),
        QStringLiteral("Records an equipment needs in the period to take part (default %1); the leading number, "
                       "rounded half to even.")
            .arg(QString::fromLatin1(analysis::kDefaultMinFrequencyText)),
        QStringLiteral("TEXT"));
    const QCommandLineOption minInterval(
        QStringLiteral("min-interval"),
        QStringLiteral("Days a gap must last to make a new failure rather than a repeat (default %1).")
            .arg(QString::fromLatin1(analysis::kDefaultMinIntervalText)),
        QStringLiteral("TEXT"));
    const QCommandLineOption cycle(QStringLiteral("cycle"),
                                   QStringLiteral("The current preventive-maintenance cycle T in days (default %1).")
                                       .arg(QString::fromLatin1(analysis::kDefaultMaintenanceCycleText)),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption costRatio(
        QStringLiteral("cost-ratio"),
        QStringLiteral("Cost of a failure over the cost of a preventive replacement, Cu/Cp (default %1).")
            .arg(QString::fromLatin1(reliability::ReliabilityRequest::kDefaultCostRatioText)),
        QStringLiteral("TEXT"));
    const QCommandLineOption equipment(QStringLiteral("equipment"),
                                       QStringLiteral("An equipment number to analyse; repeat for more (default: every equipment)."),
                                       QStringLiteral("NO"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("A fault type to analyse; repeat for more (default: every fault type)."),
                                  QStringLiteral("NAME"));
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
    parser.addOptions({from, to, minFrequency, minInterval, cycle, costRatio, equipment, type, sort, descending, pdf, plot});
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
    QDate start = analysis::defaultStartDate();
    QDate end = QDate::currentDate();
    if (!readDate(parser, from, start) || !readDate(parser, to, end))
        return kExitUsage;
    request.cycle.startDate = dateText(start);
    request.cycle.endDate = dateText(end);
    if (parser.isSet(minFrequency))
        request.cycle.minFrequency = parser.value(minFrequency);
    if (parser.isSet(minInterval))
        request.cycle.minInterval = parser.value(minInterval);
    if (parser.isSet(cycle))
        request.cycle.maintenanceCycle = parser.value(cycle);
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
    analysis::AnalysisLists lists;
    QString message;
    if (!analysis::loadAnalysisLists(store->database(), lists, message)) {
        printError(message);
        return kExitDatabaseError;
    }
    const QString command = QStringLiteral("reliability");
    if (!chooseListEntries(command, lists.equipmentNumbers, parser.values(equipment), QStringLiteral("equipment"),
                           request.cycle.equipmentNumbers)
        || !chooseListEntries(command, lists.faultTypes, parser.values(type), QStringLiteral("fault type"),
                              request.cycle.faultTypes))
        return kExitUsage;
    request.cycle.faultTypeList = lists.faultTypes;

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
