#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/TextHelpers.h"
#include "inspection/DueCsv.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionReport.h"

#include <QDate>

namespace quorin::cli {

namespace {

bool readDays(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 maximum, qint64 &value)
{
    if (!readInteger(parser, option, 0, value))
        return false;
    if (value > maximum) {
        printError(QStringLiteral("quorin-cli due: --%1 may be at most %2, not %3")
                       .arg(option.names().constFirst())
                       .arg(maximum)
                       .arg(value));
        return false;
    }
    return true;
}

} // namespace

int runDue(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("The day to plan from, yyyy-MM-dd (default: the real today)."),
                                   QStringLiteral("DATE"));
    const QCommandLineOption horizon(
        QStringLiteral("horizon"),
        QStringLiteral("List inspections due within DAYS after today as 近期 (default %1).").arg(inspection::kDefaultHorizonDays),
        QStringLiteral("DAYS"));
    const QCommandLineOption lead(
        QStringLiteral("lead"),
        QStringLiteral("Inspect DAYS before the expected failure (default %1).").arg(inspection::kDefaultLeadDays),
        QStringLiteral("DAYS"));
    const QCommandLineOption years(
        QStringLiteral("years"),
        QStringLiteral("Look back N years up to today (default %1).").arg(inspection::kDefaultLookBackYears),
        QStringLiteral("N"));
    const QCommandLineOption equipment(QStringLiteral("equipment"),
                                       QStringLiteral("Only this equipment number; repeat for more (default: all)."),
                                       QStringLiteral("NO"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Only this fault type; repeat for more (default: all)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Write the printed list (点检项目报表, A4 unless a default printer says "
                                                "otherwise) to FILE instead of CSV to standard output."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the CSV to FILE for a spreadsheet (with the UTF-8 byte order "
                                                   "mark) instead of standard output."),
                                    QStringLiteral("FILE"));
    parser.addOptions({today, horizon, lead, years, equipment, type, pdf, output});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "Lists the inspections due (the window 点检提示) as CSV (UTF-8) on standard output, sorted by\n"
                "点检日期: every equipment and fault type with at least 3 failures in the look-back window (a\n"
                "record less than 3 days after the one before it is a repeat, not a failure), its interval\n"
                "(the fault type's Weibull median life when its fit has beta > 1, else the pair's mean\n"
                "interval), the expected next failure, the inspect-by date (that less the lead time) and the\n"
                "status 已逾期 / 今日 / 近期. --pdf with nothing due exits with 2; a PDF file that cannot be\n"
                "written exits with 3."),
            exitCode))
        return exitCode;

    if (parser.isSet(pdf) && parser.isSet(output)) {
        printError(QStringLiteral("quorin-cli due: give either --pdf or --output"));
        return kExitUsage;
    }
    inspection::DueParameters parameters = inspection::defaultDueParameters(QDate::currentDate());
    if (!readDate(parser, today, parameters.today) || !readDays(parser, horizon, inspection::kMaxHorizonDays, parameters.horizonDays)
        || !readDays(parser, lead, inspection::kMaxLeadDays, parameters.leadDays)
        || !readDays(parser, years, inspection::kMaxLookBackYears, parameters.lookBackYears))
        return kExitUsage;
    if (parameters.lookBackYears < 1) {
        printError(QStringLiteral("quorin-cli due: --years needs at least 1"));
        return kExitUsage;
    }
    const inspection::DueFilter filter{parser.values(equipment), parser.values(type)};

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const inspection::DueResult result = inspection::findDueInspections(store->database(), parameters, filter);
    if (!result.ok) {
        printError(result.message);
        return kExitDatabaseError;
    }
    if (parser.isSet(pdf)) {
        QString error;
        if (!inspection::writeInspectionReportPdf(result.rows, parameters, parser.value(pdf), &error)) {
            printError(error);
            return error == inspection::kNothingDueMessage ? kExitUsage : kExitFileError;
        }
        return kExitOk;
    }
    if (parser.isSet(output)) {
        QString error;
        if (!writeCsvFile(parser.value(output), inspection::dueHeadings(), inspection::dueCells(result.rows), error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
    // No byte order mark on a stream: its first line is the header.
    printOut(QString::fromUtf8(inspection::dueCsv(result.rows, CsvForm::Stream)));
    return kExitOk;
}

} // namespace quorin::cli
