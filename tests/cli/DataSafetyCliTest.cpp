/*
 * Runs the program on sample data files to check backup, restore and import. It also checks that a
 * password in the settings file stays out of all output, and what happens when standard output or
 * an output file cannot be written. runCli and runCliInto start the program and gather its exit
 * code and standard error; runCliInto sends standard output to a file and can cap file size.
 * count, fileBytes and writeFile read or prepare files between runs. DataSafetyCli builds a fresh
 * 500-record file for each test, while OutputCli builds one large file shared by all its tests.
 */
#include "db/Backup.h"
#include "db/DataStore.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Takes an environment so a test can point the XDG folders elsewhere; by default the child sees
// the test's own environment.
CliRun runCli(const QStringList &args, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Opens the file again and counts the rows of table; returns -1 when the statement fails or yields
// no row.
qint64 count(const QString &path, const QString &table)
{
    QString error;
    auto store = quorin::db::DataStore::open(path, quorin::db::DataStore::OpenMode::ExistingOnly, error);
    QSqlQuery query(store->database());
    // Table names are the tests' own constants.
    return query.exec(QStringLiteral("select count(*) from ") + table) && query.next() ? query.value(0).toLongLong() : -1;
}

// Empty when the file cannot be opened, so a missing -wal file adds nothing to a comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DataSafetyCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data file sits in data/, and the default backup checked further down is expected in
        // dir/backup beside it.
        path = dir.filePath(QStringLiteral("data/data.mdb"));
        // Each test starts from a new 500-record sample file.
        ASSERT_EQ(runCli({QStringLiteral("sample"), QStringLiteral("--db"), path, QStringLiteral("--records"),
                          QStringLiteral("500")})
                      .exitCode,
                  0);
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(DataSafetyCli, BackupWritesACheckedCopy)
{
    const CliRun run = runCli({QStringLiteral("backup"), QStringLiteral("--db"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output is "已备份到 " followed by the path; removing the prefix leaves the path of the
    // copy.
    const QString written = run.out.trimmed().remove(QStringLiteral("已备份到 "));
    EXPECT_TRUE(QFileInfo(written).absolutePath() == dir.filePath(QStringLiteral("backup")));
    EXPECT_TRUE(QFileInfo(written).fileName().startsWith(QStringLiteral("data-")));
    // A full check of the copy, then the same 500 records as the source.
    EXPECT_TRUE(quorin::db::checkDataFile(written, quorin::db::CheckDepth::Full).ok);
    EXPECT_EQ(count(written, QStringLiteral("故障登记表")), 500);

    const QString chosen = dir.filePath(QStringLiteral("chosen.mdb"));
    EXPECT_EQ(runCli({QStringLiteral("backup"), QStringLiteral("--db"), path, QStringLiteral("--to"), chosen}).exitCode, 0);
    EXPECT_EQ(count(chosen, QStringLiteral("故障登记表")), 500);
    // A target that cannot be written fails, and says so.
    const CliRun refused = runCli({QStringLiteral("backup"), QStringLiteral("--db"), path, QStringLiteral("--to"),
                                   QStringLiteral("/proc/quorin/x.mdb")});
    // A path under /proc cannot be created, so the backup fails with exit 3 and a "备份失败: " line.
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("备份失败: "))) << refused.err.toStdString();
}

TEST_F(DataSafetyCli, RestoreRefusesAForeignFileAndKeepsWhatItReplaces)
{
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    ASSERT_EQ(runCli({QStringLiteral("backup"), QStringLiteral("--db"), path, QStringLiteral("--to"), saved}).exitCode, 0);
    const QString other = dir.filePath(QStringLiteral("other/data.mdb"));
    ASSERT_EQ(runCli({QStringLiteral("sample"), QStringLiteral("--db"), other, QStringLiteral("--records"),
                      QStringLiteral("120")})
                  .exitCode,
              0);
    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    // The file starts like an SQLite file but holds nothing else, and restore must refuse it.
    writeFile(foreign, "SQLite format 3");

    // The main file plus its -wal file, so changes still held in the write-ahead log also count.
    const QByteArray before = fileBytes(path) + fileBytes(path + QStringLiteral("-wal"));
    const CliRun refused = runCli({QStringLiteral("restore"), QStringLiteral("--db"), path, QStringLiteral("--from"), foreign});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("当前数据未改变")));
    EXPECT_EQ(fileBytes(path) + fileBytes(path + QStringLiteral("-wal")), before);
    // The same 2 comes back when --from is left out.
    EXPECT_EQ(runCli({QStringLiteral("restore"), QStringLiteral("--db"), path}).exitCode, 2); // --from is required

    const CliRun run = runCli({QStringLiteral("restore"), QStringLiteral("--db"), path, QStringLiteral("--from"), other});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(count(path, QStringLiteral("故障登记表")), 120);
    // The text after "恢复前的数据已备份到 " is the copy of what was replaced, and it must still hold the
    // 500 records.
    const QString kept = run.out.trimmed().section(QStringLiteral("恢复前的数据已备份到 "), 1);
    EXPECT_EQ(count(kept, QStringLiteral("故障登记表")), 500);
}

TEST_F(DataSafetyCli, ImportDryRunWritesNothingAndTheChoiceIsTheUsers)
{
    const QString log = dir.filePath(QStringLiteral("log.csv"));
    // The import must detect this encoding itself, as its report shows.
    QStringEncoder gb18030("GB18030");
    writeFile(log, gb18030(QStringLiteral("设备编号,日期,班次,故障名称,故障时间,故障次数\r\n"
                                          "NEW-1,2024年2月1日,白班,导入故障,1.5,1\r\n"
                                          "NEW-1,2024/2/2,白班,导入故障,1,1\r\n"
                                          "NEW-2,2024-02-03,白班,导入故障,-1,1\r\n")));
    const QByteArray before = fileBytes(path) + fileBytes(path + QStringLiteral("-wal"));
    const CliRun dry = runCli({QStringLiteral("import"), QStringLiteral("--db"), path, QStringLiteral("--from"), log,
                               QStringLiteral("--dry-run")});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith(QStringLiteral("文件编码: GB18030\n正确记录: 2 行\n错误记录: 1 行\n"))) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("未登记的设备编号(1, 涉及 2 行): NEW-1")));
    EXPECT_TRUE(dry.out.contains(QStringLiteral("第4行: 故障时间应为0到9999之间的数字（小时）")));
    EXPECT_EQ(fileBytes(path) + fileBytes(path + QStringLiteral("-wal")), before);

    // Without --unregistered there is no choice for NEW-1, so the run exits 2 and adds nothing.
    const CliRun undecided = runCli({QStringLiteral("import"), QStringLiteral("--db"), path, QStringLiteral("--from"), log});
    EXPECT_EQ(undecided.exitCode, 2);
    EXPECT_EQ(count(path, QStringLiteral("故障登记表")), 500);

    const CliRun added = runCli({QStringLiteral("import"), QStringLiteral("--db"), path, QStringLiteral("--from"), log,
                                 QStringLiteral("--unregistered"), QStringLiteral("add")});
    // With --unregistered add, 500 plus the 2 valid rows gives 502, and the one new type and one
    // new equipment are reported.
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.endsWith(QStringLiteral("已导入 2 条故障记录，新增故障类型 1 个，新增设备 1 台（名称待填）\n")))
        << added.out.toStdString();
    EXPECT_EQ(count(path, QStringLiteral("故障登记表")), 502);
}

TEST(SecretsCli, APasswordInTheSettingFileIsNeverPrinted)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("config/Quorin/quorin.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    // Three places a password can sit in the url: after the user name, beside an invalid port, and
    // as a password query parameter.
    for (const char *url : {"postgresql://maint:Geheim42@db/quorin", "postgresql://maint:Geheim42@db:54x2/quorin",
                            "postgresql://maint@db/quorin?password=Geheim42"}) {
        SCOPED_TRACE(url);
        // The settings file is read from XDG_CONFIG_HOME under Quorin/quorin.ini; XDG_DATA_HOME is
        // moved into the temporary folder too.
        writeFile(settings, QByteArray("[database]\nurl=") + url + "\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        const CliRun version = runCli({QStringLiteral("--version")}, environment);
        EXPECT_EQ(version.exitCode, 0);
        // --version still exits 0 but states that the url must not hold a password.
        EXPECT_TRUE(version.out.contains(QStringLiteral("不能写密码"))) << version.out.toStdString();
        // None of the four runs, whether it succeeds or fails, may show the password on either
        // stream.
        for (const CliRun &run : {version, runCli({QStringLiteral("init")}, environment),
                                  runCli({QStringLiteral("stats"), QStringLiteral("records")}, environment),
                                  runCli({QStringLiteral("backup")}, environment)}) {
            EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("Geheim42"))) << (run.out + run.err).toStdString();
        }
        const CliRun init = runCli({QStringLiteral("init")}, environment);
        // init refuses to work with such a url and says why.
        EXPECT_NE(init.exitCode, 0);
        EXPECT_TRUE(init.err.contains(QStringLiteral("不能写密码"))) << init.err.toStdString();
    }
}

namespace {

// Standard output goes to the file named by standardOutput; only standard error is collected, so
// out stays empty.
CliRun runCliInto(const QStringList &args, const QString &standardOutput, qint64 fileSizeLimit = 0)
{
    QProcess process;
    process.setStandardOutputFile(standardOutput);
    // A limit of 0 or less leaves file sizes uncapped.
    if (fileSizeLimit > 0) {
        // A disk that fills up half-way: writes past the limit fail (EFBIG) instead of killing the program.
        process.setChildProcessModifier([fileSizeLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are the same, so the child cannot raise its own cap.
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString(), QString::fromUtf8(process.readAllStandardError())};
}

class OutputCli : public ::testing::Test {
protected:
    // Builds one file once, shared by every test of the suite.
    static void SetUpTestSuite()
    {
        // Held through a static pointer so the folder lasts until TearDownTestSuite deletes it,
        // which also removes the folder.
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("data.mdb"));
        ASSERT_EQ(runCli({QStringLiteral("sample"), QStringLiteral("--db"), path, QStringLiteral("--records"),
                          QStringLiteral("20000"), QStringLiteral("--equipment"), QStringLiteral("300"),
                          QStringLiteral("--types"), QStringLiteral("120")})
                      .exitCode,
                  0);
        // A rollback journal: a reader then needs no side file, and any size limit below holds.
        QString error;
        auto store = quorin::db::DataStore::open(path, quorin::db::DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store);
        QSqlQuery(store->database()).exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    static void TearDownTestSuite() { delete dir; }
    // Appends "--db path" after the command's own arguments.
    static QStringList withDatabase(QStringList args)
    {
        return args << QStringLiteral("--db") << path;
    }
    static inline QTemporaryDir *dir = nullptr;
    static inline QString path;
};

} // namespace

TEST_F(OutputCli, EveryWriterOfStandardOutputReportsAFullDisk)
{
    // A period wide enough to take in every sample date.
    const QStringList period = {QStringLiteral("--from"), QStringLiteral("2000-01-01"), QStringLiteral("--to"),
                                QStringLiteral("2030-12-31")};
    const std::vector<QStringList> commands = {
        {QStringLiteral("cycle")},
        {QStringLiteral("due"), QStringLiteral("--today"), QStringLiteral("2024-06-15")},
        {QStringLiteral("reliability")},
        QStringList{QStringLiteral("stats"), QStringLiteral("records")} + period,
        QStringList{QStringLiteral("stats"), QStringLiteral("totals")} + period,
        QStringList{QStringLiteral("stats"), QStringLiteral("types")} + period,
        {QStringLiteral("stats"), QStringLiteral("annual"), QStringLiteral("--year"), QStringLiteral("2023")},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        // Writes to /dev/full fail as they would on a full disk, so each command must exit 3 and
        // start standard error with 写入失败：标准输出.
        const CliRun run = runCliInto(withDatabase(command), QStringLiteral("/dev/full"));
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("写入失败：标准输出"))) << run.err.toStdString();
    }
    // Even --version, which reads no data, must report the failed write.
    const CliRun version = runCliInto({QStringLiteral("--version")}, QStringLiteral("/dev/full"));
    EXPECT_EQ(version.exitCode, 3);
    EXPECT_TRUE(version.err.startsWith(QStringLiteral("写入失败：标准输出"))) << version.err.toStdString();
    // The same commands into a file that takes the bytes succeed.
    const CliRun fine = runCliInto(withDatabase({QStringLiteral("cycle")}), dir->filePath(QStringLiteral("cycle.csv")));
    EXPECT_EQ(fine.exitCode, 0) << fine.err.toStdString();
}

TEST_F(OutputCli, AnOutputFileCutByAFullDiskNeverAppears)
{
    const QStringList period = {QStringLiteral("--from"), QStringLiteral("2000-01-01"), QStringLiteral("--to"),
                                QStringLiteral("2030-12-31")};
    const QString folder = dir->filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QStringList args;
        QString file;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {QStringList{QStringLiteral("stats"), QStringLiteral("records")} + period, QStringLiteral("records.csv"), 3},
        {{QStringLiteral("due")}, QStringLiteral("due.csv"), 3},
        {{QStringLiteral("cycle")}, QStringLiteral("cycle.pdf"), 3},
        {{QStringLiteral("reliability")}, QStringLiteral("reliability.pdf"), 3},
        {QStringList{QStringLiteral("stats"), QStringLiteral("pareto")} + period, QStringLiteral("pareto.png"), 3},
        {QStringList{QStringLiteral("stats"), QStringLiteral("pareto")} + period, QStringLiteral("pareto.pdf"), 3},
        {{QStringLiteral("backup")}, QStringLiteral("copy.mdb"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString target = folder + u'/' + c.file;
        // Option by kind of output: --output by default, --pdf for .pdf, --chart for pareto
        // (taking over from --pdf for pareto.pdf) and --to for the backup copy.
        QString option = QStringLiteral("--output");
        if (c.file.endsWith(QStringLiteral(".pdf")))
            option = QStringLiteral("--pdf");
        if (c.args.contains(QStringLiteral("pareto")))
            option = QStringLiteral("--chart");
        if (c.file.endsWith(QStringLiteral(".mdb")))
            option = QStringLiteral("--to");
        // Files the child writes are capped at 6000 bytes; each case expects its output to be cut
        // and to fail with exit 3.
        const CliRun run = runCliInto(withDatabase(c.args) << option << target, QStringLiteral("/dev/null"), 6000);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
        // Hidden files are counted too, so a leftover temporary file would also fail the check.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0) << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        // An earlier file of that name stays as it was.
        writeFile(target, "earlier");
        runCliInto(withDatabase(c.args) << option << target, QStringLiteral("/dev/null"), 6000);
        EXPECT_EQ(fileBytes(target), QByteArray("earlier"));
        QFile::remove(target);
    }
}
