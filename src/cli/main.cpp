/*
 * Entry point of the command-line tool. It turns argv into a QStringList and handles the bare help
 * and --version cases. It then finds the command named by the first argument in kCommands and runs
 * it. A Qt application object is created only once the command is known. That object is a
 * QGuiApplication on the offscreen platform only when an argument starts with one of the command's
 * painting options. A command's exit code passes through finishStandardOutput before main returns
 * it.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "db/RuntimeFolder.h"

#include "QuorinVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {

// One row of the command table: the word typed first, the function that is given the full argument
// list, and the one-line summary that usage() prints.
struct Command {
    const char *name;
    int (*run)(const QStringList &args);
    const char *summary;
    // The options that make the command paint (a PDF report, a chart): painting needs a GUI
    // application, which runs headless; without them the command stays a plain console program.
    QStringList paintingOptions;
};

// usage() prints commands in this order, and lookup takes the first exact name match.
const Command kCommands[] = {
    {"init", quorin::cli::runInit, "建立空的数据文件", {}},
    {"sample", quorin::cli::runSample, "向空的数据文件填入逼真的示例数据", {}},
    {"cycle", quorin::cli::runCycle, "预防维修周期分析：CSV 写到标准输出，或 PDF 报表", {"--pdf"}},
    {"due", quorin::cli::runDue, "应点检项目（点检提示）：CSV 写到标准输出，或 PDF 点检项目报表", {"--pdf"}},
    {"stats", quorin::cli::runStats, "故障统计的结果：CSV，排名报表 PDF，或图表 PDF/PNG", {"--pdf", "--chart"}},
    {"reliability", quorin::cli::runReliability,
     "可靠性分析（每种故障的 MTBF、MTTR、可用度、威布尔拟合、建议周期和趋势）：CSV 或 PDF 报表", {"--pdf"}},
    {"backup", quorin::cli::runBackup, "为数据文件做一份一致且经过检查的备份（Quorin 运行时也可以）", {}},
    {"restore", quorin::cli::runRestore, "用检查过的备份替换数据，替换前先保存当前数据", {}},
    {"import", quorin::cli::runImport, "导入 CSV 格式的故障记录（UTF-8 或 GB18030），逐行检查", {}},
    {"equipment", quorin::cli::runEquipment, "以 CSV 列出设备信息表，或从 CSV 导入（型号、位置、投用日期）", {}},
    {"work", quorin::cli::runWork, "登记点检、预防更换和维修作业；列出或导入", {}},
    {"copy", quorin::cli::runCopy, "把数据文件复制到空的服务器数据库（或反向），序号不变，要么全部要么不复制", {}},
    {"delete", quorin::cli::runDelete, "删除故障记录、设备或故障类型（连同其故障记录），移入回收站", {}},
    {"bin", quorin::cli::runBin, "回收站：列出批次、整批恢复或清空", {}},
    {"log", quorin::cli::runLog, "操作日志（CSV），可按日期、用户和操作筛选", {}},
};

QString usage()
{
    QString text = QStringLiteral("Quorin %1 命令行工具\n\n用法：quorin-cli 命令 [选项]\n\n命令：\n")
                       .arg(QString::fromLatin1(quorin::version::text));
    // A field width of -11 left-aligns each name and pads it to 11 characters, so the summaries
    // line up.
    for (const Command &command : kCommands)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.name), -11).arg(QString::fromUtf8(command.summary));
    text += QStringLiteral(
        "\n“quorin-cli 命令 --help”说明该命令的选项；“quorin-cli --version [--db 文件|地址]”显示版本和所用的数据文件。\n"
        "\n数据文件：--db 指定数据文件或 PostgreSQL 服务器（postgresql://user@host:5432/database）。不指定时用\n"
        "quorin.ini（程序旁或 ~/.config/Quorin/）中 [database] 的 url；否则安装的程序用\n"
        "~/.local/share/Quorin/data/data.mdb，便携的程序（程序文件夹可写或旁边已有 data/）用程序旁的 data/data.mdb。\n"
        "服务器上的数据用 pg_dump 备份，不用 quorin-cli backup。\n"
        "\n退出码：\n"
        "  0  成功\n"
        "  1  数据库错误（打印“查询错误: …”或备份、恢复失败的原因）\n"
        "  2  参数错误、输入被拒绝（打印窗口的提示），或没有可打印的内容\n"
        "  3  输出文件或备份文件无法写入\n");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    // argv[0], the program path, is skipped, and each argument is decoded with the local 8-bit
    // encoding.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        quorin::cli::printOut(usage());
        // With no arguments at all, usage is printed but the exit code is kExitUsage; an explicit
        // --help exits with kExitOk.
        return quorin::cli::finishStandardOutput(args.isEmpty() ? quorin::cli::kExitUsage : quorin::cli::kExitOk);
    }
    if (args.first() == QLatin1String("--version")) {
        // A console application is enough here: --version only parses options and prints text.
        QCoreApplication app(argc, argv);
        quorin::cli::installQtTranslation();
        QCommandLineParser parser;
        parser.addOption(quorin::cli::databaseOption());
        parser.addOption(QCommandLineOption(QStringLiteral("version")));
        int exitCode = quorin::cli::kExitOk;
        if (!quorin::cli::parseArguments(parser, args, QStringLiteral("显示版本和所用的数据文件。"), exitCode))
            return exitCode;
        // The data file a command would use: --db when given, else where the program is installed decides.
        const QString location = quorin::cli::databasePath(parser);
        quorin::cli::printOut(QStringLiteral("Quorin %1\n数据文件：%2\n")
                                  .arg(QString::fromLatin1(quorin::version::text),
                                       quorin::db::locationDisplayText(location)));
        return quorin::cli::finishStandardOutput(quorin::cli::kExitOk);
    }
    for (const Command &command : kCommands) {
        if (args.first() != QLatin1String(command.name))
            continue;
        std::unique_ptr<QCoreApplication> app;
        // This is a prefix match on any argument in the list, so --pdf=out.pdf counts as well as a
        // bare --pdf.
        const bool paints = std::any_of(args.cbegin(), args.cend(), [&](const QString &arg) {
            return std::any_of(command.paintingOptions.cbegin(), command.paintingOptions.cend(),
                               [&](const QString &option) { return arg.startsWith(option); });
        });
        if (paints) {
            // An existing QT_QPA_PLATFORM is respected. Only an unset or empty one is set to
            // offscreen, so painting needs no display.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            quorin::db::provideRuntimeFolder();
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        quorin::cli::installQtTranslation();
        return quorin::cli::finishStandardOutput(command.run(args));
    }
    // When no table entry matches the first argument, no application object is created and the
    // exit code is kExitUsage.
    quorin::cli::printError(QStringLiteral("quorin-cli：没有命令 '%1'（见 quorin-cli --help）").arg(args.first()));
    return quorin::cli::kExitUsage;
}
