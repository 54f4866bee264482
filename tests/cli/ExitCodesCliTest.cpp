// Every command's outcome in one table: the exit code the README promises, and a Chinese message.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one CLI run. The exit code stays -1 unless the run returns a value, and both streams
// are decoded to text.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Run as cron runs it: no runtime folder, no display.
CliRun runQuietly(const QStringList &args)
{
    // Starts the built CLI and strips the runtime-folder, display and platform variables. A
    // successful case must still leave standard error empty, so any Qt warning about the missing
    // environment fails the test.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    // Waits up to two minutes. A timeout is recorded as a failure that names the command line, and
    // whatever was read is still returned.
    EXPECT_TRUE(process.waitForFinished(120000)) << args.join(u' ').toStdString();
    // Both streams are decoded as UTF-8 because the messages being checked are Chinese.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Three English words in a row: a sentence the user was not meant to read in English. Option names,
// file names and values (--unregistered add, postgresql://…) are single words.
bool hasEnglishSentence(const QString &text)
{
    // Matches a word of two or more letters followed by two lowercase words, separated by spaces
    // or commas. "Cannot open file" matches. "--db data.mdb" does not, because "data" is followed
    // by a dot. The static regex is compiled once for all calls.
    static const QRegularExpression sentence(QStringLiteral("\\b[A-Za-z]{2,}[ ,]+[a-z]{2,}[ ,]+[a-z]{2,}\\b"));
    return sentence.match(text).hasMatch();
}

bool hasChinese(const QString &text)
{
    // Counts only CJK unified ideographs (U+4E00 to U+9FFF). A message made only of full-width
    // punctuation or Latin text is not counted as Chinese.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

TEST(CliExitCodes, EveryOutcomeHasItsCodeAndSaysWhyInChinese)
{
    // One sample file with 300 records across 2024 is shared by every case that needs a real data
    // file. If it cannot be built, the whole test stops.
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data.mdb"));
    ASSERT_EQ(runQuietly({"sample", "--db", data, "--records", "300", "--from", "2024-01-01", "--to", "2024-12-31"}).exitCode, 0);
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    // A folder under /proc cannot be created, so every write aimed below this path fails. That
    // gives the exit-3 cases.
    const QString notWritable = QStringLiteral("/proc/quorin-test/x");

    // The table groups outcomes by exit code: 0 for success, 1 when the data file itself is
    // missing, 2 for wrong or refused input, and 3 when an output or backup target cannot be
    // written.
    const struct {
        const char *what;
        QStringList args;
        int exitCode;
        const char *said; // a part of the message on standard error; empty: nothing on standard error
    } cases[] = {
        {"no command", {}, 2, ""},
        {"unknown command", {"frobnicate"}, 2, "没有命令"},
        {"unknown option", {"sample", "--colour", "red"}, 2, "未知选项"},
        {"not a number", {"sample", "--db", dir.filePath("n.mdb"), "--records", "many"}, 2, "需要不小于 0 的整数"},
        {"not a date", {"cycle", "--db", data, "--from", "27/08/2002"}, 2, "yyyy-MM-dd"},
        {"option missing", {"restore", "--db", data}, 2, "需要 --from"},
        {"refused input", {"cycle", "--db", data, "--cycle", "0"}, 2, "预防维修周期应为大于0的数！请重新输入！"},
        {"reversed period", {"stats", "types", "--db", data, "--from", "2024-12-31", "--to", "2024-01-01"}, 2, "日期"},
        {"nothing to print", {"cycle", "--db", data, "--from", "2030-01-01", "--to", "2030-12-31", "--pdf", dir.filePath("c.pdf")},
         2, "统计结果无输出，请重试！"},
        {"unknown equipment", {"cycle", "--db", data, "--equipment", "ZZZ-9"}, 2, "数据文件中没有设备编号"},
        {"no data file", {"cycle", "--db", missing}, 1, "查询错误: "},
        {"backup of no data file", {"backup", "--db", missing, "--to", dir.filePath("b/x.mdb")}, 1, "备份失败"},
        {"backup target not writable", {"backup", "--db", data, "--to", notWritable + "/x.mdb"}, 3, "备份失败"},
        {"output not writable", {"cycle", "--db", data, "--output", notWritable + "/c.csv"}, 3, "无法"},
        {"pdf not writable", {"stats", "types", "--db", data, "--from", "2024-01-01", "--to", "2024-12-31", "--pdf",
                              notWritable + "/t.pdf"}, 3, "无法写入"},
        {"chart", {"stats", "annual", "--db", data, "--year", "2024", "--chart", dir.filePath("a.png")}, 0, ""},
        {"report", {"stats", "equipment", "--db", data, "--from", "2024-01-01", "--to", "2024-12-31", "--pdf",
                    dir.filePath("e.pdf")}, 0, ""},
        {"table", {"cycle", "--db", data, "--from", "2024-01-01", "--to", "2024-12-31"}, 0, ""},
        {"backup", {"backup", "--db", data, "--to", dir.filePath("kept/b.mdb")}, 0, ""},
        {"help", {"--help"}, 0, ""},
        {"version", {"--version", "--db", data}, 0, ""},
    };
    // Each case runs in a fresh process, and SCOPED_TRACE attaches the case's name to any failure
    // inside the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runQuietly(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // A non-empty expected text means the message must contain it and must contain Chinese
        // characters.
        if (*c.said) {
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
            EXPECT_TRUE(hasChinese(run.err));
        } else if (c.exitCode == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString(); // no Qt warning in a normal run
        }
        // Applied to every case, including help and version, so no English sentence ever reaches
        // standard error.
        EXPECT_FALSE(hasEnglishSentence(run.err)) << run.err.toStdString();
    }
    // A failed command leaves no folder behind; --version names the file it was given.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b"))));
    // The separators are converted with toNativeSeparators so the path matches the way the CLI
    // prints it on each platform.
    EXPECT_TRUE(runQuietly({"--version", "--db", data}).out.contains(QDir::toNativeSeparators(data)));
}

// Runs the overview help once, then each command's own help.
TEST(CliExitCodes, EveryHelpIsChineseAndTheOverviewListsEveryCommandAndExitCode)
{
    const CliRun overview = runQuietly({QStringLiteral("--help")});
    const char *commands[] = {"init", "sample", "cycle", "due", "stats", "reliability", "backup", "restore", "import", "equipment", "work", "copy",
                              "delete", "bin", "log"};
    for (const char *command : commands) {
        SCOPED_TRACE(command);
        // Two leading spaces and one trailing space match the command as an entry in the
        // overview's indented list, not as a word inside a sentence.
        EXPECT_TRUE(overview.out.contains(QStringLiteral("  %1 ").arg(QString::fromLatin1(command))));
        const CliRun help = runQuietly({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        // The usage line uses a full-width colon and the command's own name, so each command must
        // print its own help.
        EXPECT_TRUE(help.out.contains(QStringLiteral("用法：quorin-cli %1").arg(QString::fromLatin1(command))));
        EXPECT_TRUE(help.out.contains(QStringLiteral("选项：")));
        EXPECT_FALSE(hasEnglishSentence(help.out)) << help.out.toStdString();
    }
    // Each digit must stand between two-space gaps, as in a table of exit codes. A bare digit
    // would match almost any text.
    for (const char *code : {"  0  ", "  1  ", "  2  ", "  3  "})
        EXPECT_TRUE(overview.out.contains(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(hasEnglishSentence(overview.out)) << overview.out.toStdString();
}
