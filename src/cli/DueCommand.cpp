/*
 * Runs the due subcommand, which lists inspections that fall due. It starts from the default
 * DueParameters for the current date, overrides them from the options with range checks, opens the
 * data file, and calls inspection::findDueInspections with an equipment and fault-type filter. The
 * rows go to a PDF report, a CSV file, or a CSV stream on standard output, whichever is chosen.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "db/TextHelpers.h"
#include "inspection/DueCsv.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionReport.h"

#include <QDate>

namespace quorin::cli {

namespace {

// Reads a count between 0 and maximum. readInteger enforces the lower bound and this function adds
// the upper one, so with maximum M both "-1" and M + 1 are refused, each with its own message.
bool readDays(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 maximum, qint64 &value)
{
    // An absent option leaves value as the caller preset it, so the check below compares that
    // preset default.
    if (!readInteger(parser, option, 0, value))
        return false;
    if (value > maximum) {
        printError(QStringLiteral("quorin-cli due：--%1 最多为 %2，而不是 %3")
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
                                   QStringLiteral("按哪一天安排，yyyy-MM-dd（默认：今天）。"),
                                   QStringLiteral("日期"));
    const QCommandLineOption horizon(
        QStringLiteral("horizon"),
        QStringLiteral("今天之后若干天内到期的列为近期（默认 %1）。").arg(inspection::kDefaultHorizonDays),
        QStringLiteral("天数"));
    const QCommandLineOption lead(
        QStringLiteral("lead"),
        QStringLiteral("在预计故障前若干天点检（默认 %1）。").arg(inspection::kDefaultLeadDays),
        QStringLiteral("天数"));
    const QCommandLineOption years(
        QStringLiteral("years"),
        QStringLiteral("回看到今天为止的 N 年（默认 %1）。").arg(inspection::kDefaultLookBackYears),
        QStringLiteral("N"));
    const QCommandLineOption equipment(QStringLiteral("equipment"),
                                       QStringLiteral("只列这个设备编号；可重复给出（默认：全部）。"),
                                       QStringLiteral("设备编号"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("只列这种故障类型；可重复给出（默认：全部）。"),
                                  QStringLiteral("名称"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("把打印的点检项目报表（A4，除非默认打印机另有设置）写到 FILE，而不是把 CSV 写到标准输出。"),
                                 QStringLiteral("文件"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("把表格写到 FILE 供电子表格使用（UTF-8 带字节顺序标记），而不是写到标准输出。"),
                                    QStringLiteral("文件"));
    const QCommandLineOption monitoring(QStringLiteral("monitoring"),
                                        QStringLiteral("也列出故障类型未见耗损的项目（依据“未见耗损”，宜状态监测）。"));
    const QCommandLineOption byModel(QStringLiteral("by-model"),
                                     QStringLiteral("按型号分组：每种故障类型按设备型号分别拟合（同型号未发生该故障的设备计为删失），"
                                                    "建议周期和风险都按所在型号计算。"));
    parser.addOptions({today, horizon, lead, years, equipment, type, pdf, output, monitoring, byModel});
    int exitCode = kExitOk;
    if (!parseArguments(
            parser, args,
            QStringLiteral(
                "以 CSV（UTF-8）在标准输出列出应点检的项目（窗口“点检提示”）：\n"
                "设备编号,设备名称,型号,位置,故障类型,失效次数,上次更新,依据,间隔天,预计下次故障,点检日期,状态，\n"
                "按点检日期、再按位置排序。上次更新是上次故障的最后一条记录或其后的预防更换/修复（与上一条相隔\n"
                "不足 3 天的记录算重复）。依据：故障类型有建议周期时为“预防更换到期”（上次更新 + 周期，提前天数\n"
                "前点检）；类型耗损且该项在范围内失效的概率达到类型平均的 1.5 倍时为“风险 N%”（今日点检）；\n"
                "类型无法拟合、该项失效 3 次以上时为“平均间隔（数据不足）”。点检结果正常的项目推后一个提前期。\n"
                "--pdf 时没有应点检的项目，退出码 2；PDF 文件无法写入，退出码 3。"),
            exitCode))
        return exitCode;

    if (parser.isSet(pdf) && parser.isSet(output)) {
        printError(QStringLiteral("quorin-cli due：--pdf 和 --output 只能选一个"));
        return kExitUsage;
    }
    // Every field starts from its default, and each option given then replaces only its own field,
    // with --today replacing only the date.
    inspection::DueParameters parameters = inspection::defaultDueParameters(QDate::currentDate());
    // The reads stop at the first failure. Each one prints its own line, and every failure here
    // exits with 2.
    if (!readDate(parser, today, parameters.today) || !readDays(parser, horizon, inspection::kMaxHorizonDays, parameters.horizonDays)
        || !readDays(parser, lead, inspection::kMaxLeadDays, parameters.leadDays)
        || !readDays(parser, years, inspection::kMaxLookBackYears, parameters.lookBackYears))
        return kExitUsage;
    // readDays accepts 0, but the look-back needs at least one year, so --years 0 is refused
    // separately.
    if (parameters.lookBackYears < 1) {
        printError(QStringLiteral("quorin-cli due：--years 至少为 1"));
        return kExitUsage;
    }
    parameters.showMonitoring = parser.isSet(monitoring);
    parameters.byModel = parser.isSet(byModel);
    // The names are passed as typed. Unlike in the cycle command, they are not checked against the
    // data file's lists, so an unknown name is not refused here.
    const inspection::DueFilter filter{parser.values(equipment), parser.values(type)};

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    // Any failure of the search is a database error, exit code 1.
    const inspection::DueResult result = inspection::findDueInspections(store->database(), parameters, filter);
    if (!result.ok) {
        printError(result.message);
        return kExitDatabaseError;
    }
    if (parser.isSet(pdf)) {
        QString error;
        if (!inspection::writeInspectionReportPdf(result.rows, parameters, parser.value(pdf), &error)) {
            printError(error);
            // Nothing due is reported by the writer as kNothingDueMessage and exits with 2. Any
            // other error belongs to the file and exits with 3.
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
