#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "analysis/AnalysisLists.h"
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
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("First day of the period, yyyy-MM-dd (default %1).")
                                      .arg(dateText(analysis::defaultStartDate())),
                                  QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day of the period, yyyy-MM-dd (default today)."),
                                QStringLiteral("DATE"));
    const QCommandLineOption minFrequency(
        QStringLiteral("min-frequency"),
        QStringLiteral("Records an equipment needs in the period to take part (default %1); read like the "
                       "window's box: the leading number, rounded half to even (\"2.5\" -> 2).")
            .arg(QString::fromLatin1(analysis::kDefaultMinFrequencyText)),
        QStringLiteral("TEXT"));
    const QCommandLineOption minInterval(
        QStringLiteral("min-interval"),
        QStringLiteral("Days a gap must last to count as a fault cycle (default %1); the leading number.")
            .arg(QString::fromLatin1(analysis::kDefaultMinIntervalText)),
        QStringLiteral("TEXT"));
    const QCommandLineOption cycle(QStringLiteral("cycle"),
                                   QStringLiteral("The preventive-maintenance cycle T in days (default %1); the leading number.")
                                       .arg(QString::fromLatin1(analysis::kDefaultMaintenanceCycleText)),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption equipment(QStringLiteral("equipment"),
                                       QStringLiteral("An equipment number to analyse; repeat for more (default: every equipment)."),
                                       QStringLiteral("NO"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("A fault type to analyse; repeat for more (default: every fault type)."),
                                  QStringLiteral("NAME"));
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
    parser.addOptions({from, to, minFrequency, minInterval, cycle, equipment, type, sort, descending, pdf, output});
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
    QDate start = analysis::defaultStartDate();
    QDate end = QDate::currentDate();
    if (!readDate(parser, from, start) || !readDate(parser, to, end))
        return kExitUsage;
    request.startDate = dateText(start);
    request.endDate = dateText(end);
    if (parser.isSet(minFrequency))
        request.minFrequency = parser.value(minFrequency);
    if (parser.isSet(minInterval))
        request.minInterval = parser.value(minInterval);
    if (parser.isSet(cycle))
        request.maintenanceCycle = parser.value(cycle);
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
    analysis::AnalysisLists lists;
    QString message;
    if (!analysis::loadAnalysisLists(store->database(), lists, message)) {
        printError(message);
        return kExitDatabaseError;
    }
    if (!chooseListEntries(QStringLiteral("cycle"), lists.equipmentNumbers, parser.values(equipment),
                           QStringLiteral("equipment"), request.equipmentNumbers)
        || !chooseListEntries(QStringLiteral("cycle"), lists.faultTypes, parser.values(type),
                              QStringLiteral("fault type"), request.faultTypes))
        return kExitUsage;
    request.faultTypeList = lists.faultTypes;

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
