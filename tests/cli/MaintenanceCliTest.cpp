// quorin-cli's equipment and work commands, and the work records carried by copies, backups and restores.
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Result of one CLI run: the exit code (-1 until set) and both decoded output streams.
struct CliOutcome {
    int exitCode = -1;
    QString out;
    QString err;
};

CliOutcome cli(const QStringList &args)
{
    // Runs the CLI with the inherited environment and waits up to five minutes. The wait's result
    // is not checked here.
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    process.waitForFinished(300000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList lines(const QString &csv)
{
    // Output rows end in CRLF. Only the empty piece after the final CRLF is dropped, so a blank
    // line in the middle would still count as a row.
    QStringList all = csv.split(QStringLiteral("\r\n"));
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

// The rows of a statement as "a|b|c" lines.
QStringList rows(const QString &location, const QString &sql)
{
    QString error;
    // Opens an existing data file or server URL. If that fails, an expectation failure is recorded
    // and the result is empty.
    auto store = db::DataStore::open(location, db::DataStore::OpenMode::ExistingOnly, error);
    EXPECT_TRUE(store) << error.toStdString();
    if (!store)
        return {};
    QString message;
    // No bound values. When the outcome carries no records, the failure and its message are
    // recorded and an empty list is returned.
    const db::SqlOutcome outcome = db::ExecuteSql(store->database(), sql, {}, message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    QStringList result;
    if (!outcome.records)
        return result;
    // Every cell of every row, joined with "|", so comparing two lists compares the tables cell by
    // cell in query order.
    for (qint64 r = 0; r < outcome.records->recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < outcome.records->columnCount(); ++c)
            cells << outcome.records->text(r, c);
        result << cells.join(u'|');
    }
    return result;
}

// Writes raw bytes so a test can put a byte-order mark or any encoding into the file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper only leaves the helper, so the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets its own temporary folder. file() is the data file and path() names other files
// beside it. All of them go when the folder does.
class MaintenanceCli : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file() const { return folder.filePath(QStringLiteral("data.mdb")); }
    QString path(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }
};

} // namespace

TEST_F(MaintenanceCli, TheSampleFillsTheDetailsAndTheRegisterIsListedAndImported)
{
    CliOutcome run = cli({QStringLiteral("sample"), QStringLiteral("--db"), file(), QStringLiteral("--equipment"),
                          QStringLiteral("30"), QStringLiteral("--types"), QStringLiteral("5"), QStringLiteral("--records"),
                          QStringLiteral("200")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = cli({QStringLiteral("equipment"), QStringLiteral("list"), QStringLiteral("--db"), file()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList listed = lines(run.out);
    // 30 sample machines plus the header.
    ASSERT_EQ(listed.size(), 31);
    EXPECT_EQ(listed.first(), QStringLiteral("设备编号,设备名称,型号,位置,投用日期"));
    // A few models shared by many machines, several locations.
    QSet<QString> models;
    QSet<QString> locations;
    for (const QString &line : listed.mid(1)) {
        const QStringList cells = line.split(u',');
        ASSERT_EQ(cells.size(), 5) << line.toStdString();
        // A machine without a model is not counted as a model.
        if (!cells[2].isEmpty())
            models.insert(cells[2]);
        locations.insert(cells[3]);
    }
    // The sample must reuse a few models (3 to 10 across 30 machines) and spread machines over at
    // least four locations.
    EXPECT_GE(models.size(), 3);
    EXPECT_LE(models.size(), 10);
    EXPECT_GE(locations.size(), 4);

    // A file with one bad row changes nothing.
    writeFile(path("bad.csv"), QStringLiteral("设备编号,设备名称,型号,位置,投用日期\r\nA001,冲床,JH21-80,一车间A线,2019-05-01\r\n"
                                             "Z900,新机,X1,二车间,2019-13-01\r\n")
                                   .toUtf8());
    // Row 3, counting the header as row 1, has month 13. The whole file is refused with code 2,
    // the message names the row on standard output, and the valid A001 row is not applied either.
    run = cli({QStringLiteral("equipment"), QStringLiteral("import"), QStringLiteral("--db"), file(), QStringLiteral("--from"),
               path("bad.csv")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.contains(QStringLiteral("第3行: 投用日期无法识别: 2019-13-01"))) << run.out.toStdString();
    EXPECT_EQ(lines(cli({QStringLiteral("equipment"), QStringLiteral("list"), QStringLiteral("--db"), file()}).out), listed);

    // Registered numbers are updated (letter case ignored; an empty name keeps the registered one),
    // new ones added; columns in any order, a spreadsheet's date form.
    writeFile(path("good.csv"), QByteArray("\xEF\xBB\xBF")
                                    + QStringLiteral("位置,设备编号,设备名称,投用日期,型号\r\n"
                                                     "总装车间,a001,,2018/3/9,JH21-80\r\n"
                                                     "二车间B线,Z900,新冲床,,\r\n")
                                          .toUtf8());
    // Starts with a byte-order mark and has the columns in a different order. "a001" updates A001,
    // keeping its name because the cell is empty, and 2018/3/9 becomes 2018-03-09. Z900 is new
    // with no model or date.
    run = cli({QStringLiteral("equipment"), QStringLiteral("import"), QStringLiteral("--db"), file(), QStringLiteral("--from"),
               path("good.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("新增 1 台，更新 1 台"))) << run.out.toStdString();
    const QStringList after = lines(cli({QStringLiteral("equipment"), QStringLiteral("list"), QStringLiteral("--db"), file()}).out);
    // 31 lines plus the new Z900.
    ASSERT_EQ(after.size(), 32);
    // The name is taken from A001's line before the import, since an empty name cell keeps it.
    EXPECT_EQ(after[1], QStringLiteral("A001,%1,JH21-80,总装车间,2018-03-09").arg(listed[1].split(u',')[1]));
    EXPECT_EQ(after.last(), QStringLiteral("Z900,新冲床,,二车间B线,"));
    // The 29 lines between A001 and Z900, which are machines 2 to 30, are untouched.
    EXPECT_EQ(after.mid(2, 29), listed.mid(2, 29));
    // A new number without a name is refused as a whole.
    writeFile(path("noname.csv"), QStringLiteral("设备编号,设备名称\r\nA002,改名\r\nN1,\r\n").toUtf8());
    // Renaming A002 alone would be accepted, but the nameless new N1 refuses the file as a whole,
    // so the rename is not applied either.
    run = cli({QStringLiteral("equipment"), QStringLiteral("import"), QStringLiteral("--db"), file(), QStringLiteral("--from"),
               path("noname.csv")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(lines(cli({QStringLiteral("equipment"), QStringLiteral("list"), QStringLiteral("--db"), file()}).out), after);
}

TEST_F(MaintenanceCli, WorkIsAddedListedAndImportedRowByRow)
{
    // Only an empty data file exists. The work commands still accept A001 and a fault name that
    // were never registered.
    ASSERT_EQ(cli({QStringLiteral("init"), QStringLiteral("--db"), file()}).exitCode, 0);
    const auto add = [&](const QStringList &options) {
        return cli(QStringList{QStringLiteral("work"), QStringLiteral("add"), QStringLiteral("--db"), file()} + options);
    };
    CliOutcome run = add({QStringLiteral("--equipment"), QStringLiteral("A001"), QStringLiteral("--type"), QStringLiteral("轴承磨损"),
                          QStringLiteral("--date"), QStringLiteral("2024-03-01"), QStringLiteral("--action"), QStringLiteral("点检")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The note starts with "=" and contains a comma. The listing checks both the apostrophe prefix
    // and the quoting.
    run = add({QStringLiteral("--equipment"), QStringLiteral("A001"), QStringLiteral("--type"), QStringLiteral("轴承磨损"),
               QStringLiteral("--date"), QStringLiteral("2024-03-08"), QStringLiteral("--action"), QStringLiteral("预防更换"),
               QStringLiteral("--by"), QStringLiteral("李四"), QStringLiteral("--note"), QStringLiteral("=换新, 轴承")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    struct Refused {
        const char *name;
        QStringList options;
    };
    // An action outside 点检, 预防更换 and 修复, a result outside the known ones, a missing equipment
    // number, and an impossible date are each refused with code 2.
    const Refused refused[] = {
        {"unknown action", {QStringLiteral("--equipment"), QStringLiteral("A1"), QStringLiteral("--type"), QStringLiteral("x"),
                            QStringLiteral("--action"), QStringLiteral("保养")}},
        {"unknown result", {QStringLiteral("--equipment"), QStringLiteral("A1"), QStringLiteral("--type"), QStringLiteral("x"),
                            QStringLiteral("--action"), QStringLiteral("点检"), QStringLiteral("--result"), QStringLiteral("良好")}},
        {"no equipment", {QStringLiteral("--type"), QStringLiteral("x"), QStringLiteral("--action"), QStringLiteral("点检")}},
        {"bad date", {QStringLiteral("--equipment"), QStringLiteral("A1"), QStringLiteral("--type"), QStringLiteral("x"),
                      QStringLiteral("--action"), QStringLiteral("点检"), QStringLiteral("--date"), QStringLiteral("2024-02-30")}},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(add(r.options).exitCode, 2);
    }

    // Lists work with optional filters, requires success, and returns the CSV lines.
    const auto list = [&](const QStringList &options = {}) {
        const CliOutcome listed =
            cli(QStringList{QStringLiteral("work"), QStringLiteral("list"), QStringLiteral("--db"), file()} + options);
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        return lines(listed.out);
    };
    // The later entry is listed first. When no result is given, 点检 is shown as 正常 and 预防更换 as 已处理.
    EXPECT_EQ(list(), (QStringList{QStringLiteral("序号,日期,设备编号,故障名称,作业,结果,执行人,备注"),
                                   QStringLiteral("2,2024-03-08,A001,轴承磨损,预防更换,已处理,李四,\"'=换新, 轴承\""),
                                   QStringLiteral("1,2024-03-01,A001,轴承磨损,点检,正常,,")}));

    // Imported row by row: the good rows are written, each refused one is named.
    writeFile(path("work.csv"), QStringLiteral("日期,设备编号,故障名称,作业,结果,执行人,备注\r\n"
                                              "2024/4/2,B002,液压泄漏,修复,,王五,\r\n"
                                              "2024-04-03,B002,液压泄漏,更换,,,\r\n"
                                              "2024-04-05,,液压泄漏,点检,正常,,\r\n"
                                              "2024-04-09,b002,液压泄漏,点检,发现隐患,王五,\"油管渗油,已报修\"\r\n")
                                    .toUtf8());
    // Work rows are not all-or-nothing. Rows 2 and 5 are written (lowercase b002 matches B002, and
    // the quoted note keeps its comma). Row 3's 更换 and row 4's empty number are each named, and
    // the run still exits 0.
    run = cli({QStringLiteral("work"), QStringLiteral("import"), QStringLiteral("--db"), file(), QStringLiteral("--from"),
               path("work.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("正确记录: 2 行"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("第3行: 作业应为点检、预防更换或修复"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("第4行: 请输入设备编号"))) << run.out.toStdString();

    // Only entry 3 falls on B002 between 1 and 5 April. Entry 4 is dated 9 April.
    const QStringList filtered = list({QStringLiteral("--equipment"), QStringLiteral("B002"), QStringLiteral("--from"),
                                       QStringLiteral("2024-04-01"), QStringLiteral("--to"), QStringLiteral("2024-04-05")});
    EXPECT_EQ(filtered, (QStringList{QStringLiteral("序号,日期,设备编号,故障名称,作业,结果,执行人,备注"),
                                     QStringLiteral("3,2024-04-02,B002,液压泄漏,修复,已处理,王五,")}));
    // Header plus the two imported 液压泄漏 rows. Every refused row was left out.
    EXPECT_EQ(list({QStringLiteral("--type"), QStringLiteral("液压泄漏")}).size(), 3);
}

TEST_F(MaintenanceCli, CopiesBackupsAndRestoresCarryTheDetailsAndTheWork)
{
    test::ServerDatabase server;
    // An empty URL means no server could be prepared, and the server's error text is shown.
    ASSERT_FALSE(server.url().isEmpty()) << server.error().toStdString();
    ASSERT_EQ(cli({QStringLiteral("sample"), QStringLiteral("--db"), file(), QStringLiteral("--equipment"), QStringLiteral("6"),
                   QStringLiteral("--types"), QStringLiteral("4"), QStringLiteral("--records"), QStringLiteral("100")})
                  .exitCode,
              0);
    // Two work entries whose note contains a tab, so the copy, backup and restore must carry that
    // character unchanged.
    for (const char *day : {"2024-01-02", "2024-01-09"}) {
        const CliOutcome run = cli({QStringLiteral("work"), QStringLiteral("add"), QStringLiteral("--db"), file(),
                                    QStringLiteral("--equipment"), QStringLiteral("A001"), QStringLiteral("--type"),
                                    QStringLiteral("轴承磨损"), QStringLiteral("--date"), QString::fromUtf8(day),
                                    QStringLiteral("--action"), QStringLiteral("修复"), QStringLiteral("--note"),
                                    QStringLiteral("tab\there")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    // Both queries order by 序号, so the comparisons do not depend on each engine's natural row
    // order.
    const QString equipment = QStringLiteral("select 序号, 设备编号, 设备名称, 型号, 位置, 投用日期 from 设备信息表 order by 序号");
    const QString work = QStringLiteral("select 序号, 日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注 from 维修作业表 order by 序号");
    const QStringList equipmentRows = rows(file(), equipment);
    const QStringList workRows = rows(file(), work);
    ASSERT_EQ(workRows.size(), 2);

    CliOutcome run = cli({QStringLiteral("copy"), QStringLiteral("--from"), file(), QStringLiteral("--to"), server.url()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The summary is accepted on either stream.
    EXPECT_TRUE(run.out.contains(QStringLiteral("维修作业 2 条")) || run.err.contains(QStringLiteral("维修作业 2 条")))
        << run.out.toStdString();
    EXPECT_EQ(rows(server.url(), equipment), equipmentRows);
    EXPECT_EQ(rows(server.url(), work), workRows);
    // New work on the server takes a number past the copied ones.
    run = cli({QStringLiteral("work"), QStringLiteral("add"), QStringLiteral("--db"), server.url(), QStringLiteral("--equipment"),
               QStringLiteral("A002"), QStringLiteral("--type"), QStringLiteral("x"), QStringLiteral("--action"), QStringLiteral("点检")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The copy brought numbers 1 and 2, so the server's next number must be 3 and must not collide
    // with them.
    EXPECT_TRUE(run.out.contains(QStringLiteral("已登记维修作业 3"))) << run.out.toStdString();

    // A backup holds the work; a restore brings it back as it was.
    const QString backup = path("backup.mdb");
    ASSERT_EQ(cli({QStringLiteral("backup"), QStringLiteral("--db"), file(), QStringLiteral("--to"), backup}).exitCode, 0);
    // The backup is read as a data file of its own and must hold the same two work entries.
    EXPECT_EQ(rows(backup, work), workRows);
    ASSERT_EQ(cli({QStringLiteral("work"), QStringLiteral("add"), QStringLiteral("--db"), file(), QStringLiteral("--equipment"),
                   QStringLiteral("A003"), QStringLiteral("--type"), QStringLiteral("y"), QStringLiteral("--action"),
                   QStringLiteral("点检")})
                  .exitCode,
              0);
    // A third entry is added after the backup, so the restore below has something to undo.
    ASSERT_EQ(rows(file(), work).size(), 3);
    run = cli({QStringLiteral("restore"), QStringLiteral("--db"), file(), QStringLiteral("--from"), backup});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // After the restore the file again holds exactly the backed-up work and equipment rows.
    EXPECT_EQ(rows(file(), work), workRows);
    EXPECT_EQ(rows(file(), equipment), equipmentRows);
}
