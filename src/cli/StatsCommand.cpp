/*
 * Produces one statistics result, chosen by the RESULT positional argument, from the seven listed
 * in results(). That table drives validation twice: it rejects options a result does not take, and
 * it decides whether --from and --to are required. After all checks pass, the store is opened and
 * a PeriodFilter is built. The command then writes a CSV table through TableOutput, a chart file,
 * or a PDF report. Refusals reuse the window's texts so the command line and the window give the
 * same messages.
 */
#include "cli/CliSupport.h"
#include "cli/TableOutput.h"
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
// Used when a chart or a PDF would have nothing to draw.
const QString kEmptyPeriod = QStringLiteral("没有此段时间的记录！请重新输入。");

// Which options each result takes.
struct Result {
    // Matched exactly against the RESULT argument.
    const char *name;
    // Long option names without the dashes, compared with the first name of each defined option.
    QStringList options;
};

// Built once on first use and shared by the name lookup, the option check and the help text.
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

// Joins the result names with the Chinese enumeration comma for help and error texts.
QString resultNames()
{
    QStringList names;
    for (const Result &result : results())
        names << QString::fromLatin1(result.name);
    return names.join(QStringLiteral("、"));
}

// Opens the output only when there is a table to write. The exit code from finish() is returned.
int writeTableTo(TableOutput &output, const statistics::CsvTable &table)
{
    if (!output.open())
        return kExitFileError;
    statistics::writeTable(output.writer(), table);
    return output.finish();
}

// Prints the message and returns the database-error exit code.
int failed(const QString &message)
{
    printError(message);
    return kExitDatabaseError;
}

// Prints the message and returns the usage exit code.
int refused(const QString &message)
{
    printError(message);
    return kExitUsage;
}

// A chart that cannot be written is a file error. writeChartFile chooses PDF or PNG from the
// file's suffix.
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
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("统计时间段的第一天，yyyy-MM-dd。"),
                                  QStringLiteral("日期"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("统计时间段的最后一天，yyyy-MM-dd。"),
                                QStringLiteral("日期"));
    const QCommandLineOption shift(QStringLiteral("shift"),
                                   QStringLiteral("班次，同窗口输入框中的写法（默认 所有：全部班次）。"),
                                   QStringLiteral("文字"));
    const QCommandLineOption top(QStringLiteral("top"),
                                 QStringLiteral("排名前几位的故障类型（默认 20），按窗口输入框的规则读取：取开头的数字，"
                                                "四舍六入五成双；与最后一名并列的都保留。"),
                                 QStringLiteral("文字"));
    const QCommandLineOption order(QStringLiteral("order"),
                                   QStringLiteral("设备按故障次数（count，默认）或故障时间（hours）排名。"), QStringLiteral("count|hours"));
    const QCommandLineOption equipment(QStringLiteral("equipment"),
                                       QStringLiteral("查看历史的设备编号（不分大小写）。"),
                                       QStringLiteral("设备编号"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("年份，同窗口输入框中的写法。"),
                                  QStringLiteral("文字"));
    const QCommandLineOption style(QStringLiteral("style"),
                                   QStringLiteral("types --chart 的故障频率图样式：pie（饼图）、bar（柱形图，默认）或 scatter（散点图）。"),
                                   QStringLiteral("样式"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("types：报表“设备故障频率统计报表”；equipment：“设备单机台故障排名报表”；"
                                                "按窗口打印的样子写到文件。"),
                                 QStringLiteral("文件"));
    const QCommandLineOption chart(QStringLiteral("chart"),
                                   QStringLiteral("annual、types、pareto：按窗口打印的样子写出图表，按文件后缀为 PDF 或 PNG。"),
                                   QStringLiteral("文件"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("把表格写到文件供电子表格使用（UTF-8 带字节顺序标记，像公式的文字加保护），"
                                                   "要么完整写入，要么不写。"),
                                    QStringLiteral("文件"));
    const QList<QCommandLineOption> options{from, to, shift, top, order, equipment, year, style, pdf, chart, output};
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("RESULT"), QStringLiteral("以下之一：%1。").arg(resultNames()));
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "把统计窗口的一项结果以 CSV（UTF-8，第一行为列名）写到标准输出，数字与窗口所示相同\n"
                "（小时和次数不带单位）：\n"
                "  records   --from D --to D [--shift S]            时间段内的故障记录\n"
                "  totals    --from D --to D [--shift S]            时间段的记录数、累计时间和累计次数\n"
                "  types     --from D --to D [--shift S] [--top N]  故障类型排名（并列保留）\n"
                "  equipment --from D --to D [--order count|hours]  设备排名（所有班次）\n"
                "  history   --equipment NO --from D --to D          一台设备的记录，最新的在前\n"
                "  annual    --year Y [--shift S]                   一年十二个月的统计\n"
                "  pareto    --from D --to D [--shift S]            故障类型的名次和累计百分比\n"
                "输入被拒绝时打印窗口的提示，退出码 2；语句失败退出码 1；文件无法写入退出码 3。\n"
                "结果为空时只输出列名一行。"),
            exitCode, 1))
        return exitCode;

    const QStringList positional = parser.positionalArguments();
    // Index 0 is skipped and index 1 is the result name. A missing argument gives an empty string,
    // which matches no result and is refused.
    const QString resultName = positional.value(1);
    const Result *result = nullptr;
    for (const Result &r : results()) {
        if (resultName == QLatin1String(r.name))
            result = &r;
    }
    if (!result)
        return refused(QStringLiteral("quorin-cli stats：RESULT 须为 %1 之一").arg(resultNames()));
    const QString name = QString::fromLatin1(result->name);
    // Every defined option is checked against the chosen result. For example, "equipment --shift
    // X" is refused because equipment does not list shift.
    for (const QCommandLineOption &option : options) {
        const QString optionName = option.names().constFirst();
        if (parser.isSet(option) && !result->options.contains(optionName))
            return refused(QStringLiteral("quorin-cli stats：--%1 不适用于 %2").arg(optionName, name));
    }
    // At most one of --pdf, --chart and --output may be given, since each selects the destination.
    if (int(parser.isSet(pdf)) + int(parser.isSet(chart)) + int(parser.isSet(output)) > 1)
        return refused(QStringLiteral("quorin-cli stats：--pdf、--chart 和 --output 只能选一个"));
    // The suffix test ignores case, so a.PNG and a.Pdf are both accepted.
    if (parser.isSet(chart) && !parser.value(chart).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
        && !parser.value(chart).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return refused(QStringLiteral("quorin-cli stats：--chart 的文件须以 .pdf 或 .png 结尾"));

    // Period results are the ones that accept --from, which is every result except annual.
    const bool periodResult = result->options.contains(QStringLiteral("from"));
    QDate start;
    QDate end;
    if (periodResult) {
        // Both ends are required, and their dates are parsed only after both are known to be
        // present.
        if (!parser.isSet(from) || !parser.isSet(to))
            return refused(QStringLiteral("quorin-cli stats：%1 需要 --from 和 --to").arg(name));
        if (!readDate(parser, from, start) || !readDate(parser, to, end))
            return kExitUsage;
    }
    if (name == QLatin1String("history") && !parser.isSet(equipment))
        return refused(QStringLiteral("quorin-cli stats：history 需要 --equipment"));
    if (name == QLatin1String("annual") && !parser.isSet(year))
        return refused(QStringLiteral("quorin-cli stats：annual 需要 --year"));
    // Only equipment accepts --order, so every other result uses count here.
    const QString orderText = parser.isSet(order) ? parser.value(order) : QStringLiteral("count");
    if (orderText != QLatin1String("count") && orderText != QLatin1String("hours"))
        return refused(QStringLiteral("quorin-cli stats：--order 需要 count 或 hours，而不是 '%1'").arg(orderText));
    statistics::ChartStyle chartStyle = statistics::ChartStyle::Bar;
    // A bad --style value is refused before the check that --chart is present. Pareto does not
    // accept --style and always uses its own chart style.
    if (parser.isSet(style)) {
        const QString s = parser.value(style);
        if (s == QLatin1String("pie"))
            chartStyle = statistics::ChartStyle::Pie;
        else if (s == QLatin1String("scatter"))
            chartStyle = statistics::ChartStyle::Scatter;
        else if (s != QLatin1String("bar"))
            return refused(QStringLiteral("quorin-cli stats：--style 需要 pie、bar 或 scatter，而不是 '%1'").arg(s));
        if (!parser.isSet(chart))
            return refused(QStringLiteral("quorin-cli stats：--style 只与 --chart 一起使用"));
    }
    // The window refuses a period that ends before it starts, whichever result it is for.
    if (periodResult && start > end)
        return refused(kReversedPeriod);

    // The shift falls back to kAllShifts. Annual uses only the shift from this filter, because its
    // start and end remain unset.
    const statistics::PeriodFilter filter{start, end,
                                          parser.isSet(shift) ? parser.value(shift) : QString::fromUtf8(statistics::kAllShifts)};
    // The top count stays text so that rankedCount can apply the window's rule: take the leading
    // number, round half to even, and keep ties with the last place.
    const QString rankedCountText = parser.isSet(top) ? parser.value(top) : QStringLiteral("20");

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const QSqlDatabase database = store->database();
    TableOutput table(parser.value(output));
    QString message;

    // Records are streamed row by row. If the writer itself failed, finish() reports it; otherwise
    // the table is abandoned and the statement error is printed.
    if (name == QLatin1String("records")) {
        if (!table.open())
            return kExitFileError;
        if (!statistics::streamPeriodRecords(database, filter, table.writer(), 0, {}, message)) {
            if (!table.writer().ok())
                return table.finish(); // says why, and leaves no file
            table.abandon();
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
        // With ties kept, ranked can hold more rows than requested. For example, --top 20 with the
        // 20th place tied three ways gives 22 rows.
        const db::RecordSet ranked = statistics::rankedFaultTypes(*types, statistics::rankedCount(rankedCountText));
        const bool isPareto = name == QLatin1String("pareto");
        if (parser.isSet(chart)) {
            // An empty period is refused for a chart, although the CSV table would print just its
            // heading row.
            if (types->isEmpty())
                return refused(kEmptyPeriod);
            // The frequency chart draws the ranked table's types, as the window's tab does.
            const QList<statistics::TypeCount> rankedTypes = types->mid(0, ranked.recordCount());
            return writeChart(statistics::frequencyChartData(isPareto ? statistics::ChartStyle::Pareto : chartStyle,
                                                             rankedTypes, *types,
                                                             statistics::chartPeriodCaption(start, end, filter.shift)),
                              parser.value(chart));
        }
        if (parser.isSet(pdf)) {
            // The report also needs the period totals, and a period with no records is refused.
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
        // The pareto table uses all types, while the types table uses only the ranked ones.
        return writeTableTo(table, isPareto ? statistics::paretoTable(statistics::paretoFigures(*types))
                                            : statistics::faultTypeRankingTable(ranked));
    }
    if (name == QLatin1String("equipment")) {
        // The ranking takes no shift, so every shift is counted. Both orders come back, and
        // --order picks which one is written.
        const auto ranking = statistics::equipmentRanking(database, start, end, message);
        if (!ranking)
            return failed(message);
        if (parser.isSet(pdf)) {
            // Only the by-count list is checked for emptiness before the report is built.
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
        // The equipment number is passed as typed, and its period comes from --from and --to.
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
        // An empty year is refused only for a chart, with the annual no-records message for that
        // year. The CSV table is written even when it has no rows.
        if (months->isEmpty())
            return refused(statistics::noAnnualRecordsMessage(yearText));
        return writeChart(statistics::annualChartData(yearText, filter.shift, *months), parser.value(chart));
    }
    return writeTableTo(table, statistics::monthsTable(*months));
}

} // namespace quorin::cli
