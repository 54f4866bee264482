#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/CsvWriter.h"
#include "db/TextHelpers.h"
#include "reports/ReportPainter.h"
#include "statistics/Pareto.h"
#include "statistics/StatisticsCharts.h"
#include "statistics/StatisticsExport.h"
#include "statistics/StatisticsQueries.h"
#include "statistics/StatisticsReports.h"

#include <QDate>
#include <QFile>

#include <cstdio>
#include <optional>

namespace quorin::cli {

namespace {

// The window's own texts for the refusals it makes.
const QString kReversedPeriod = QStringLiteral("输入起始日期应小于终止日期！请重新输入");
const QString kEmptyPeriod = QStringLiteral("没有此段时间的记录！请重新输入。");

// Which options each result takes.
struct Result {
    const char *name;
    QStringList options;
};

const QList<Result> &results()
{
    static const QList<Result> list = {
        {"records", {"from", "to", "shift", "output"}},
        {"totals", {"from", "to", "shift", "output"}},
        {"types", {"from", "to", "shift", "top", "pdf", "chart", "style", "output"}},
        {"equipment", {"from", "to", "order", "pdf", "output"}},
        {"history", {"equipment", "from", "to", "output"}},
        {"annual", {"year", "shift", "chart", "output"}},
        {"pareto", {"from", "to", "shift", "chart", "output"}},
    };
    return list;
}

QString resultNames()
{
    QStringList names;
    for (const Result &result : results())
        names << QString::fromLatin1(result.name);
    return names.join(QStringLiteral(", "));
}

// Where the table goes: standard output as it is produced, or a spreadsheet file written whole.
class TableOutput {
public:
    explicit TableOutput(const QString &path) : m_path(path)
    {
        if (m_path.isEmpty()) {
            m_stdout.open(stdout, QIODevice::WriteOnly);
            m_streamWriter = std::make_unique<CsvWriter>(m_stdout, CsvForm::Stream);
        } else {
            m_file = std::make_unique<CsvFile>(m_path);
        }
    }
    // False (the reason printed) when the file cannot be created.
    bool open()
    {
        QString error;
        if (m_file && !m_file->open(error)) {
            printError(error);
            return false;
        }
        return true;
    }
    CsvWriter &writer() { return m_file ? m_file->writer() : *m_streamWriter; }
    // The exit code once the table is written; a file is committed only now.
    int finish()
    {
        if (!m_file) {
            m_stdout.flush();
            return m_streamWriter->ok() ? kExitOk : kExitFileError;
        }
        QString error;
        if (!m_file->commit(error)) {
            printError(error);
            return kExitFileError;
        }
        return kExitOk;
    }
    // A statement failed: no file appears, an earlier one stays.
    void abandon()
    {
        if (m_file)
            m_file->cancel();
        else
            m_stdout.flush();
    }

private:
    QString m_path;
    QFile m_stdout;
    std::unique_ptr<CsvWriter> m_streamWriter;
    std::unique_ptr<CsvFile> m_file;
};

int writeTableTo(TableOutput &output, const statistics::CsvTable &table)
{
    if (!output.open())
        return kExitFileError;
    statistics::writeTable(output.writer(), table);
    return output.finish();
}

int failed(const QString &message)
{
    printError(message);
    return kExitDatabaseError;
}

int refused(const QString &message)
{
    printError(message);
    return kExitUsage;
}

int writeChart(const statistics::ChartData &chart, const QString &path)
{
    QString error;
    if (!statistics::writeChartFile(chart, path, &error)) {
        printError(error);
        return kExitFileError;
    }
    return kExitOk;
}

} // namespace

int runStats(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day of the period, yyyy-MM-dd."),
                                  QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day of the period, yyyy-MM-dd."),
                                QStringLiteral("DATE"));
    const QCommandLineOption shift(QStringLiteral("shift"),
                                   QStringLiteral("The shift, as typed into the window's box (default 所有: every shift)."),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption top(QStringLiteral("top"),
                                 QStringLiteral("How many fault types to rank (default 20), read like the window's box: "
                                                "the leading number, rounded half to even; ties with the last are kept."),
                                 QStringLiteral("TEXT"));
    const QCommandLineOption order(QStringLiteral("order"),
                                   QStringLiteral("Equipment ranked by count (default) or hours."), QStringLiteral("count|hours"));
    const QCommandLineOption equipment(QStringLiteral("equipment"),
                                       QStringLiteral("The equipment number of a history (letter case ignored)."),
                                       QStringLiteral("NO"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("The year, as typed into the window's box."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption style(QStringLiteral("style"),
                                   QStringLiteral("The frequency chart's style for types --chart: pie, bar (default) or scatter."),
                                   QStringLiteral("STYLE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("types: the report 设备故障频率统计报表; equipment: 设备单机台故障排名报表, "
                                                "written to FILE as the window prints it."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption chart(QStringLiteral("chart"),
                                   QStringLiteral("annual, types, pareto: the chart as the window prints it, PDF or PNG by "
                                                  "the file's ending."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the table to FILE for a spreadsheet (UTF-8 with byte order mark, "
                                                   "formula-like text guarded), whole or not at all."),
                                    QStringLiteral("FILE"));
    const QList<QCommandLineOption> options{from, to, shift, top, order, equipment, year, style, pdf, chart, output};
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("RESULT"), QStringLiteral("One of: %1.").arg(resultNames()));
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "Writes a result of the statistics window as CSV (UTF-8, header line first) to standard output,\n"
                "with the figures the window shows (hours and counts without units):\n"
                "  records   --from D --to D [--shift S]            the period's records\n"
                "  totals    --from D --to D [--shift S]            records, hours and count of the period\n"
                "  types     --from D --to D [--shift S] [--top N]  the fault-type ranking (ties kept)\n"
                "  equipment --from D --to D [--order count|hours]  the equipment ranking (every shift)\n"
                "  history   --equipment NO --from D --to D          one equipment's records, newest first\n"
                "  annual    --year Y [--shift S]                   the twelve months of a year\n"
                "  pareto    --from D --to D [--shift S]            ranks and cumulative shares of the fault types\n"
                "A refused input prints the window's message and exits with 2, a failing statement exits with 1,\n"
                "a file that cannot be written with 3. An empty result is the header line alone."),
            exitCode, 1))
        return exitCode;

    const QStringList positional = parser.positionalArguments();
    const QString resultName = positional.value(1);
    const Result *result = nullptr;
    for (const Result &r : results()) {
        if (resultName == QLatin1String(r.name))
            result = &r;
    }
    if (!result)
        return refused(QStringLiteral("quorin-cli stats: RESULT must be one of %1").arg(resultNames()));
    const QString name = QString::fromLatin1(result->name);
    for (const QCommandLineOption &option : options) {
        const QString optionName = option.names().constFirst();
        if (parser.isSet(option) && !result->options.contains(optionName))
            return refused(QStringLiteral("quorin-cli stats: --%1 does not apply to %2").arg(optionName, name));
    }
    if (int(parser.isSet(pdf)) + int(parser.isSet(chart)) + int(parser.isSet(output)) > 1)
        return refused(QStringLiteral("quorin-cli stats: give one of --pdf, --chart and --output"));
    if (parser.isSet(chart) && !parser.value(chart).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
        && !parser.value(chart).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return refused(QStringLiteral("quorin-cli stats: --chart needs a file ending in .pdf or .png"));

    const bool periodResult = result->options.contains(QStringLiteral("from"));
    QDate start;
    QDate end;
    if (periodResult) {
        if (!parser.isSet(from) || !parser.isSet(to))
            return refused(QStringLiteral("quorin-cli stats: %1 needs --from and --to").arg(name));
        if (!readDate(parser, from, start) || !readDate(parser, to, end))
            return kExitUsage;
    }
    if (name == QLatin1String("history") && !parser.isSet(equipment))
        return refused(QStringLiteral("quorin-cli stats: history needs --equipment"));
    if (name == QLatin1String("annual") && !parser.isSet(year))
        return refused(QStringLiteral("quorin-cli stats: annual needs --year"));
    const QString orderText = parser.isSet(order) ? parser.value(order) : QStringLiteral("count");
    if (orderText != QLatin1String("count") && orderText != QLatin1String("hours"))
        return refused(QStringLiteral("quorin-cli stats: --order needs count or hours, not '%1'").arg(orderText));
    statistics::ChartStyle chartStyle = statistics::ChartStyle::Bar;
    if (parser.isSet(style)) {
        const QString s = parser.value(style);
        if (s == QLatin1String("pie"))
            chartStyle = statistics::ChartStyle::Pie;
        else if (s == QLatin1String("scatter"))
            chartStyle = statistics::ChartStyle::Scatter;
        else if (s != QLatin1String("bar"))
            return refused(QStringLiteral("quorin-cli stats: --style needs pie, bar or scatter, not '%1'").arg(s));
        if (!parser.isSet(chart))
            return refused(QStringLiteral("quorin-cli stats: --style goes with --chart"));
    }
    // The window refuses a period that ends before it starts, whichever result it is for.
    if (periodResult && start > end)
        return refused(kReversedPeriod);

    const statistics::PeriodFilter filter{start, end,
                                          parser.isSet(shift) ? parser.value(shift) : QString::fromUtf8(statistics::kAllShifts)};
    const QString rankedCountText = parser.isSet(top) ? parser.value(top) : QStringLiteral("20");

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const QSqlDatabase database = store->database();
    TableOutput table(parser.value(output));
    QString message;

    if (name == QLatin1String("records")) {
        if (!table.open())
            return kExitFileError;
        if (!statistics::streamPeriodRecords(database, filter, table.writer(), 0, {}, message)) {
            table.abandon();
            if (!table.writer().ok())
                return kExitFileError;
            return failed(message);
        }
        return table.finish();
    }
    if (name == QLatin1String("totals")) {
        const auto totals = statistics::periodTotals(database, filter, message);
        if (!totals)
            return failed(message);
        return writeTableTo(table, statistics::totalsTable(*totals));
    }
    if (name == QLatin1String("types") || name == QLatin1String("pareto")) {
        const auto types = statistics::faultTypeCounts(database, filter, message);
        if (!types)
            return failed(message);
        const db::RecordSet ranked = statistics::rankedFaultTypes(*types, statistics::rankedCount(rankedCountText));
        const bool isPareto = name == QLatin1String("pareto");
        if (parser.isSet(chart)) {
            if (types->isEmpty())
                return refused(kEmptyPeriod);
            // The frequency chart draws the ranked table's types, as the window's tab does.
            const QList<statistics::TypeCount> rankedTypes = types->mid(0, ranked.recordCount());
            return writeChart(statistics::frequencyChartData(isPareto ? statistics::ChartStyle::Pareto : chartStyle,
                                                             rankedTypes, *types),
                              parser.value(chart));
        }
        if (parser.isSet(pdf)) {
            const auto totals = statistics::periodTotals(database, filter, message);
            if (!totals)
                return failed(message);
            if (totals->records == 0)
                return refused(kEmptyPeriod);
            const statistics::StatisticsReport report =
                statistics::faultFrequencyReport(filter, rankedCountText, *totals, ranked);
            QString error;
            if (!reports::writeReportPdf(report.layout, report.data, parser.value(pdf), &error)) {
                printError(error);
                return kExitFileError;
            }
            return kExitOk;
        }
        return writeTableTo(table, isPareto ? statistics::paretoTable(statistics::paretoFigures(*types))
                                            : statistics::faultTypeRankingTable(ranked));
    }
    if (name == QLatin1String("equipment")) {
        const auto ranking = statistics::equipmentRanking(database, start, end, message);
        if (!ranking)
            return failed(message);
        if (parser.isSet(pdf)) {
            if (ranking->byCount.isEmpty())
                return refused(kEmptyPeriod);
            const statistics::StatisticsReport report = statistics::equipmentRankingReport(start, end, *ranking);
            QString error;
            if (!reports::writeReportPdf(report.layout, report.data, parser.value(pdf), &error)) {
                printError(error);
                return kExitFileError;
            }
            return kExitOk;
        }
        return writeTableTo(table, statistics::equipmentRankingTable(orderText == QLatin1String("hours") ? ranking->byHours
                                                                                                         : ranking->byCount));
    }
    if (name == QLatin1String("history")) {
        const auto history = statistics::equipmentHistory(database, parser.value(equipment), start, end, message);
        if (!history)
            return failed(message);
        return writeTableTo(table, statistics::recordsTable(*history));
    }
    // annual
    const QString yearText = parser.value(year);
    const auto months = statistics::monthlyFigures(database, yearText, filter.shift, message);
    if (!months)
        return failed(message);
    if (parser.isSet(chart)) {
        if (months->isEmpty())
            return refused(statistics::noAnnualRecordsMessage(yearText));
        return writeChart(statistics::annualChartData(yearText, filter.shift, *months), parser.value(chart));
    }
    return writeTableTo(table, statistics::monthsTable(*months));
}

} // namespace quorin::cli
