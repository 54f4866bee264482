// quorin-cli cycle against the hand-worked fixture the analysis and window tests use.
#include "CycleFixture.h"

#include "analysis/CycleAnalysisRun.h"
#include "analysis/ResultCsv.h"
#include "db/DataStore.h"
#include "db/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Standard output stays as raw bytes so that a byte-order mark and CRLF line ends can be checked
// exactly.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Every run is "cycle --db <path>" followed by the options, with a wait of up to 120 seconds.
CliRun runCycle(const QString &path, const QStringList &options)
{
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH),
                  QStringList{QStringLiteral("cycle"), QStringLiteral("--db"), path} + options);
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The whole of 2024. Cases append their options after it, so their own --from or --to comes later
// on the command line.
const QStringList kFixturePeriod = {QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"),
                                    QStringLiteral("2024-12-31")};

const QString kHeader = QStringLiteral(
    "序号,故障类型,平均故障周期,平均停机时间,最短故障周期,最长故障周期,统计样本数量,比例关系,是否受控");
const QString kMotorLine = QStringLiteral("1,电机过热,30天,2小时,30天,30天,2,2T,V");
// In the 轴承磨损 line the shortest and longest cycles are 8 and 10 days, their mean is the 9 days
// shown, and the sample count is 4.
const QString kBearingLine = QStringLiteral("2,轴承磨损,9天,3小时,8天,10天,4,0T,X");

// Splits on CRLF and drops the one empty piece a final CRLF leaves: "a\r\nb\r\n" gives "a", "b"
// and "", which becomes "a", "b".
QStringList linesOf(const QByteArray &out)
{
    QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every case runs on a data file and on a server database (--db URL).
class CycleCli : public ::testing::TestWithParam<db::Engine> {
protected:
    // m_database is already built for this test's engine, because member initializers run before
    // SetUp.
    void SetUp() override
    {
        test::addCycleFixture(m_database);
        db::closeApplicationDatabase(); // the CLI opens the file on its own
    }
    QString path() const { return m_database.path(); }

private:
    // Each parameterized instance gets its own database, using the engine GetParam returns.
    test::TestDatabase m_database{GetParam()};
};

} // namespace

TEST_P(CycleCli, WritesWhatTheAnalysisGivesAsCsv)
{
    const CliRun run = runCycle(path(), kFixturePeriod);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Streamed output starts without a UTF-8 byte-order mark, unlike the --output file checked
    // further down.
    EXPECT_FALSE(run.out.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(linesOf(run.out), (QStringList{kHeader, kMotorLine, kBearingLine}));

    // The same bytes the library gives for the window's inputs over every list entry.
    QString error;
    auto store = db::DataStore::open(path(), db::DataStore::OpenMode::ExistingOnly, error);
    ASSERT_TRUE(store) << error.toStdString();
    analysis::CycleAnalysisRequest request;
    request.startDate = dateText(test::fixtureStart());
    request.endDate = dateText(test::fixtureEnd());
    // Both equipment and all four types are listed. 皮带断裂 and 液压泄漏 appear in no expected line, so
    // the CLI must leave them out just as the library does.
    request.equipmentNumbers = {QStringLiteral("A-1"), QStringLiteral("B-2")};
    request.faultTypes = {QStringLiteral("电机过热"), QStringLiteral("皮带断裂"), QStringLiteral("液压泄漏"),
                          QStringLiteral("轴承磨损")};
    const analysis::CycleAnalysisResult result = analysis::RunCycleAnalysis(request, store->database());
    // The comparison is byte-for-byte, line ends included, against the library's CsvForm::Stream
    // text for the same request.
    EXPECT_EQ(run.out, analysis::cycleResultCsv(result.rows, CsvForm::Stream));
}

TEST_P(CycleCli, OptionsSelectSortAndReadLikeTheBoxes)
{
    // Rows are renumbered from 1 after filtering: with --type 轴承磨损 its row carries 序号 1, not 2.
    // --min-frequency 3 lowers the 轴承磨损 sample count from 4 to 3.
    const struct {
        QStringList options;
        QStringList rows;
    } cases[] = {
        {{"--sort", "平均故障周期"}, {kBearingLine, kMotorLine}},
        {{"--sort", "tjybsl", "--descending"}, {kBearingLine, kMotorLine}},
        {{"--descending"}, {kBearingLine, kMotorLine}},
        {{"--type", "轴承磨损"}, {"1,轴承磨损,9天,3小时,8天,10天,4,0T,X"}},
        // Equipment named in any case and order are taken in list order: A-1 first.
        {{"--equipment", "b-2", "--equipment", "a-1", "--type", "轴承磨损"}, {"1,轴承磨损,9天,3小时,8天,10天,4,0T,X"}},
        // B-2 alone: one cycle of 10 days; its first record's 5 hours and the 6 of the cycle.
        {{"--equipment", "B-2", "--type", "轴承磨损"}, {"1,轴承磨损,10天,5小时,10天,10天,2,0T,X"}},
        {{"--cycle", "4.5"}, {"1,电机过热,30天,2小时,30天,30天,2,6T,V", "2,轴承磨损,9天,3小时,8天,10天,4,2T,V"}},
        {{"--min-frequency", "2.5"}, {kMotorLine, kBearingLine}},
        {{"--min-frequency", "3"}, {"1,轴承磨损,9天,3小时,8天,10天,3,0T,X"}}, // B-2 has only two records
        {{"--min-interval", "0.5"}, {kMotorLine, "2,轴承磨损,7天,3小时,1天,10天,5,0T,X"}},
        // From Jan 10 B-2 keeps one record of 轴承磨损 and drops out; A-1 keeps Jan 10 and 20.
        {{"--from", "2024-01-10"}, {kMotorLine, "2,轴承磨损,10天,3小时,10天,10天,2,0T,X"}},
    };
    // Each case's options come after kFixturePeriod. Where an option repeats, as the last case's
    // --from does, the expected rows need the later value to win.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const CliRun run = runCycle(path(), kFixturePeriod + c.options);
        ASSERT_EQ(run.exitCode, 0) << c.options.join(u' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(linesOf(run.out), QStringList{kHeader} + c.rows) << c.options.join(u' ').toStdString();
    }
}

TEST_P(CycleCli, RefusalsAndErrors)
{
    // --min-frequency abc expects the same message as 0, so a non-number is refused with the range
    // message rather than a parse error.
    const struct {
        QStringList options;
        int exitCode;
        const char *message; // the first line of standard error contains it
    } cases[] = {
        {{"--from", "2024-05-02", "--to", "2024-05-01"}, 2, analysis::kRefuseStartAfterEnd},
        {{"--min-frequency", "0"}, 2, analysis::kRefuseMinFrequency},
        {{"--min-frequency", "abc"}, 2, analysis::kRefuseMinFrequency},
        {{"--min-interval", "-1"}, 2, analysis::kRefuseMinInterval},
        {{"--cycle", "0"}, 2, analysis::kRefuseMaintenanceCycle},
        {{"--equipment", "Z-9"}, 2, "数据文件中没有设备编号 'Z-9'"},
        {{"--type", "不存在"}, 2, "数据文件中没有故障类型 '不存在'"},
        {{"--sort", "周期"}, 2, "--sort"},
        {{"--from", "27/08/2002"}, 2, "--from"},
    };
    // Every refusal must exit 2, name its reason on standard error and write nothing to standard
    // output.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const CliRun run = runCycle(path(), kFixturePeriod + c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.options.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.options.join(u' ').toStdString();
    }

    // A file whose log lacks a column: refused at open, naming what is missing.
    {
        // Renames the 故障时间 column in 故障登记表 through a store opened in this block; the store closes
        // at the brace, before the CLI opens the data.
        QString error;
        auto store = db::DataStore::open(path(), db::DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store);
        QSqlQuery alter(store->database());
        ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE 故障登记表 RENAME COLUMN 故障时间 TO 停机小时")));
    }
    // The open check must name the missing column by table and column and exit 2.
    const CliRun broken = runCycle(path(), kFixturePeriod);
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("数据文件缺少：故障登记表的列 故障时间"))) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty());
}

// A file accepted at open whose statement then fails: "查询错误: …", exit 1, nothing on standard output.
TEST(CycleCliFailure, AStatementThatFailsSaysQueryErrorAndExitsOne)
{
    // A default TestDatabase on its own, outside the engine-parameterized suite.
    test::TestDatabase file;
    test::addCycleFixture(file);
    ASSERT_TRUE(file.breakDateComparisons());
    db::closeApplicationDatabase();
    const CliRun run = runCycle(file.path(), kFixturePeriod);
    // Exit 1 here, distinct from the 2 that refusals give and the 3 that failed writes give.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("查询错误: "))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Checks the help text for zh_CN, 不分大小写 and every option name.
TEST(CycleCliHelp, SaysWhichTextOrderTheListsUse)
{
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH), {QStringLiteral("cycle"), QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("zh_CN"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("不分大小写")));
    for (const char *option : {"--from", "--to", "--min-frequency", "--min-interval", "--cycle", "--equipment", "--type",
                               "--sort", "--descending", "--db"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
}

TEST_P(CycleCli, PdfReportReadsBackWithTitleHeadingsAndARow)
{
    // The PDF is read back through pdftotext; when it is not on the PATH, the test is skipped
    // rather than failed.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    // The file name has a space and non-ASCII characters, so the path must pass through unchanged.
    const QString pdf = dir.filePath(QStringLiteral("周期 报表.pdf"));
    const CliRun run = runCycle(path(), kFixturePeriod + QStringList{QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QProcess text;
    // -layout keeps the table's columns, and "-" sends the text to standard output.
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("设备故障周期统计报表"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("故障类型")));
    EXPECT_TRUE(read.contains(QStringLiteral("平均故障周期")));
    EXPECT_TRUE(read.contains(QStringLiteral("轴承磨损")));
    EXPECT_TRUE(read.contains(QStringLiteral("9天")));

    // Nothing to print: said, and no file left behind.
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    // A 2030 period holds no fixture records, so there is nothing to print: the run exits 2 with
    // that message and creates no PDF.
    const CliRun none = runCycle(path(), QStringList{QStringLiteral("--from"), QStringLiteral("2030-01-01"),
                                                     QStringLiteral("--to"), QStringLiteral("2030-12-31"),
                                                     QStringLiteral("--pdf"), empty});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("统计结果无输出，请重试！")));
    EXPECT_FALSE(QFileInfo::exists(empty));

    // The parent folders do not exist, so writing fails with exit 3 and a message.
    const CliRun unwritable = runCycle(path(), kFixturePeriod + QStringList{QStringLiteral("--pdf"),
                                                                             dir.filePath(QStringLiteral("no/such/dir/r.pdf"))});
    EXPECT_EQ(unwritable.exitCode, 3);
    EXPECT_FALSE(unwritable.err.isEmpty());
}

TEST_P(CycleCli, OutputWritesTheSpreadsheetFormWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cycle.csv"));
    // The same request is streamed and also written to a file, so the expected file can be built
    // from the streamed text.
    const CliRun streamed = runCycle(path(), kFixturePeriod);
    const CliRun written = runCycle(path(), kFixturePeriod + QStringList{QStringLiteral("--output"), file});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.isEmpty());
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The streamed table with every figure a number and its unit in the heading.
    QStringList expected = QString::fromUtf8(streamed.out).split(QStringLiteral("\r\n"));
    ASSERT_GT(expected.size(), 2);
    // The file's first line is the spreadsheet headings, which carry the units.
    expected[0] = analysis::cycleSpreadsheetHeadings().join(u',');
    // Turns streamed rows into spreadsheet rows: "2,轴承磨损,9天,3小时,8天,10天,4,0T,X" becomes
    // "2,轴承磨损,9,3,8,10,4,0,X". It removes 天 from columns 2, 4 and 5, 小时 from column 3 and T from
    // column 7.
    for (qsizetype line = 1; line < expected.size(); ++line) {
        QStringList cells = expected[line].split(u',');
        // Pieces with fewer than nine cells are left as they are. The empty piece after a final
        // CRLF stays, so the join further down puts that CRLF back.
        if (cells.size() < 9)
            continue;
        for (const int column : {2, 4, 5})
            cells[column].remove(QStringLiteral("天"));
        cells[3].remove(QStringLiteral("小时"));
        cells[7].remove(u'T');
        expected[line] = cells.join(u',');
    }
    // Unlike the stream, the file starts with a UTF-8 byte-order mark.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + expected.join(QStringLiteral("\r\n")).toUtf8());
    // Searches from the first newline on, so only what follows the headings.
    EXPECT_FALSE(bytes.mid(bytes.indexOf('\n')).contains("天")); // no unit below the headings

    // A refused run, a file that cannot be written and --pdf beside it: no file, the right codes.
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    // Exit 2 for a refused setting, 3 for an unwritable path and 2 for --output together with
    // --pdf. None of the three may leave a file, so cycle.csv stays the only one.
    EXPECT_EQ(runCycle(path(), kFixturePeriod + QStringList{"--cycle", "0", "--output", other}).exitCode, 2);
    EXPECT_EQ(runCycle(path(), kFixturePeriod + QStringList{"--output", dir.filePath("no/such.csv")}).exitCode, 3);
    EXPECT_EQ(runCycle(path(), kFixturePeriod + QStringList{"--output", other, "--pdf", dir.filePath("c.pdf")}).exitCode, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cycle.csv")});
}

// Every TEST_P here runs once on SQLite and once on PostgreSQL, named by engineName.
INSTANTIATE_TEST_SUITE_P(BothEngines, CycleCli, ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });
