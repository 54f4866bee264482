#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "QuorinVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {

struct Command {
    const char *name;
    int (*run)(const QStringList &args);
    const char *summary;
    // The options that make the command paint (a PDF report, a chart): painting needs a GUI
    // application, which runs headless; without them the command stays a plain console program.
    QStringList paintingOptions;
};

const Command kCommands[] = {
    {"init", quorin::cli::runInit, "create an empty data file", {}},
    {"sample", quorin::cli::runSample, "fill an empty data file with realistic sample data", {}},
    {"cycle", quorin::cli::runCycle, "run the preventive-maintenance cycle analysis, CSV to standard output or a PDF report", {"--pdf"}},
    {"due", quorin::cli::runDue, "list the inspections due (点检提示), CSV to standard output or a PDF report", {"--pdf"}},
    {"stats", quorin::cli::runStats, "a result of the statistics as CSV, a report as PDF, a chart as PDF or PNG", {"--pdf", "--chart"}},
    {"reliability", quorin::cli::runReliability,
     "per fault type MTBF, MTTR, availability, Weibull fits, recommended cycle and trend; CSV or a PDF report", {"--pdf"}},
    {"backup", quorin::cli::runBackup, "make a consistent, checked copy of the data file (safe while Quorin runs)", {}},
    {"restore", quorin::cli::runRestore, "replace the data by a checked backup, keeping a copy of what it replaces", {}},
    {"import", quorin::cli::runImport, "import a fault log kept as CSV (UTF-8 or GB18030), every row checked", {}},
    {"equipment", quorin::cli::runEquipment, "list the equipment register as CSV, or import it from CSV (model, location, in service)", {}},
    {"work", quorin::cli::runWork, "record inspections, preventive replacements and repairs; list or import them", {}},
    {"copy", quorin::cli::runCopy, "copy a data file into an empty server database (or back), numbers kept, all or nothing", {}},
};

QString usage()
{
    QString text = QStringLiteral("Quorin %1 command-line tool\n\nUsage: quorin-cli COMMAND [options]\n\nCommands:\n")
                       .arg(QString::fromLatin1(quorin::version::text));
    for (const Command &command : kCommands)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.name), -11).arg(QString::fromUtf8(command.summary));
    text += QStringLiteral("\n'quorin-cli COMMAND --help' describes a command's options;\n"
                           "'quorin-cli --version' names the version and the data file in use.\n"
                           "--db takes a data file or a PostgreSQL server, postgresql://user@host:5432/database\n"
                           "(a [database] url=… in quorin.ini beside the program or in ~/.config/Quorin/ sets the default).\n"
                           "A server's data is backed up with pg_dump, not with 'quorin-cli backup'.\n");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        quorin::cli::printOut(usage());
        return args.isEmpty() ? quorin::cli::kExitUsage : quorin::cli::kExitOk;
    }
    if (args.first() == QLatin1String("--version")) {
        // The data file commands use without --db: it depends on where the program is installed.
        QCoreApplication app(argc, argv);
        quorin::cli::printOut(QStringLiteral("Quorin %1\n数据文件：%2\n")
                                  .arg(QString::fromLatin1(quorin::version::text),
                                       quorin::db::locationDisplayText(quorin::db::defaultDatabaseLocation())));
        return quorin::cli::kExitOk;
    }
    for (const Command &command : kCommands) {
        if (args.first() != QLatin1String(command.name))
            continue;
        std::unique_ptr<QCoreApplication> app;
        const bool paints = std::any_of(args.cbegin(), args.cend(), [&](const QString &arg) {
            return std::any_of(command.paintingOptions.cbegin(), command.paintingOptions.cend(),
                               [&](const QString &option) { return arg.startsWith(option); });
        });
        if (paints) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        return command.run(args);
    }
    quorin::cli::printError(QStringLiteral("quorin-cli: unknown command '%1' (see quorin-cli --help)").arg(args.first()));
    return quorin::cli::kExitUsage;
}
