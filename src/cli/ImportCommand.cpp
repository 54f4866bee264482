/*
 * Imports fault records from a CSV file in fixed steps. The file is read into an ImportPlan, the
 * plan is checked against the database, and the report is always printed. After that the command
 * stops on --dry-run, or else writes with the chosen handling of unregistered equipment numbers
 * and of rows identical to existing ones.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "entry/LogImport.h"

#include <QFileInfo>

namespace quorin::cli {

namespace {
// The row limit passed to importReport for the printed report.
constexpr int kReportRows = 10;
}

int runImport(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("CSV 故障记录：日期、班次、设备编号、故障名称、故障时间、故障次数"
                                                 "（UTF-8、GB18030，或带字节顺序标记的 UTF-16）。"),
                                  QStringLiteral("文件"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("只检查并报告，什么都不写入。"));
    const QCommandLineOption unregistered(
        QStringLiteral("unregistered"),
        QStringLiteral("不在设备信息表中的设备编号：add 加入设备信息表（设备名称留空），refuse 拒绝这些行。"),
        QStringLiteral("add|refuse"));
    const QCommandLineOption keepSame(QStringLiteral("keep-duplicates"),
                                      QStringLiteral("与已有记录完全相同的行也导入（否则不导入）。"));
    parser.addOption(from);
    parser.addOption(dryRun);
    parser.addOption(keepSame);
    parser.addOption(unregistered);
    int exitCode = kExitOk;
    if (!parseArguments(parser, args, QStringLiteral("逐行检查后导入 CSV 格式的故障记录。"), exitCode))
        return exitCode;
    if (!parser.isSet(from)) {
        printError(QStringLiteral("quorin-cli import：需要 --from 文件"));
        return kExitUsage;
    }
    // choiceText is empty when --unregistered is absent. It is validated here, but whether it is
    // needed is decided only after analysis.
    const QString choiceText = parser.value(unregistered);
    if (parser.isSet(unregistered) && choiceText != QLatin1String("add") && choiceText != QLatin1String("refuse")) {
        printError(QStringLiteral("quorin-cli import：--unregistered 需要 add 或 refuse，而不是 '%1'").arg(choiceText));
        return kExitUsage;
    }

    // The database is opened before the file is read, so a missing database is reported ahead of
    // any problem with the file.
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const entry::ImportPlan plan = entry::readFaultLog(parser.value(from));
    // A file that cannot be read or decoded is treated as a usage error, not a database error.
    if (!plan.fileError.isEmpty()) {
        printError(QStringLiteral("quorin-cli import：%1").arg(plan.fileError));
        return kExitUsage;
    }
    QString message;
    const std::optional<entry::ImportAnalysis> analysis = entry::analyseImport(store->database(), plan, message);
    if (!analysis) {
        printError(message);
        return kExitDatabaseError;
    }
    printOut(entry::importReport(plan, *analysis, kReportRows));
    // A dry run stops after the report, even when unregistered numbers were found and
    // --unregistered was not given.
    if (parser.isSet(dryRun)) {
        printOut(QStringLiteral("试运行: 未写入任何数据\n"));
        return kExitOk;
    }
    // --unregistered becomes mandatory only when the analysis found unregistered numbers. Without
    // them, an absent option leads to Refuse being passed below.
    if (!analysis->unregisteredEquipment.isEmpty() && !parser.isSet(unregistered)) {
        printError(QStringLiteral("quorin-cli import：有设备编号不在设备信息表中；请选择 --unregistered add 或 "
                                  "--unregistered refuse。什么都没有写入。"));
        return kExitUsage;
    }
    // Only the file name, without its directory, is passed along with the plan. The plan is
    // written as read, not as analysed.
    const entry::ImportResult result = entry::writeImport(
        store->database(), plan,
        choiceText == QLatin1String("add") ? entry::UnregisteredEquipment::Add : entry::UnregisteredEquipment::Refuse,
        QFileInfo(parser.value(from)).fileName(),
        parser.isSet(keepSame) ? entry::SameAsExisting::Keep : entry::SameAsExisting::Skip);
    if (!result.ok) {
        printError(result.message);
        return kExitDatabaseError;
    }
    printOut(entry::importResultText(result) + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
