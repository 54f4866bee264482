#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "entry/LogImport.h"

namespace quorin::cli {

namespace {
constexpr int kReportRows = 10;
}

int runImport(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("The CSV log: 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数 "
                                                 "(UTF-8 or GB18030)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Check and report only; write nothing."));
    const QCommandLineOption unregistered(
        QStringLiteral("unregistered"),
        QStringLiteral("Equipment numbers not in the register: 'add' them (name left empty) or 'refuse' their rows."),
        QStringLiteral("add|refuse"));
    parser.addOption(from);
    parser.addOption(dryRun);
    parser.addOption(unregistered);
    int exitCode = kExitOk;
    if (!parseArguments(parser, args, QStringLiteral("Imports a fault log kept as CSV, after checking every row."), exitCode))
        return exitCode;
    if (!parser.isSet(from)) {
        printError(QStringLiteral("quorin-cli import: --from FILE is required"));
        return kExitUsage;
    }
    const QString choiceText = parser.value(unregistered);
    if (parser.isSet(unregistered) && choiceText != QLatin1String("add") && choiceText != QLatin1String("refuse")) {
        printError(QStringLiteral("quorin-cli import: --unregistered needs 'add' or 'refuse', not '%1'").arg(choiceText));
        return kExitUsage;
    }

    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const entry::ImportPlan plan = entry::readFaultLog(parser.value(from));
    if (!plan.fileError.isEmpty()) {
        printError(QStringLiteral("quorin-cli import: %1").arg(plan.fileError));
        return kExitUsage;
    }
    QString message;
    const std::optional<entry::ImportAnalysis> analysis = entry::analyseImport(store->database(), plan, message);
    if (!analysis) {
        printError(message);
        return kExitDatabaseError;
    }
    printOut(entry::importReport(plan, *analysis, kReportRows));
    if (parser.isSet(dryRun)) {
        printOut(QStringLiteral("试运行: 未写入任何数据\n"));
        return kExitOk;
    }
    if (!analysis->unregisteredEquipment.isEmpty() && !parser.isSet(unregistered)) {
        printError(QStringLiteral("quorin-cli import: some equipment numbers are not in the register; choose "
                                  "--unregistered add or --unregistered refuse. Nothing was written."));
        return kExitUsage;
    }
    const entry::ImportResult result = entry::writeImport(
        store->database(), plan,
        choiceText == QLatin1String("add") ? entry::UnregisteredEquipment::Add : entry::UnregisteredEquipment::Refuse);
    if (!result.ok) {
        printError(result.message);
        return kExitDatabaseError;
    }
    printOut(entry::importResultText(result) + u'\n');
    return kExitOk;
}

} // namespace quorin::cli
