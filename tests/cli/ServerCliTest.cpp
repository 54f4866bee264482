// quorin-cli on a PostgreSQL server: the throwaway test server, a fresh database per test.
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "support/TestServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Runs the command-line tool against a throwaway PostgreSQL server, with a fresh database for each
// test, and compares it with an .mdb file in a temporary folder. cli starts the tool with the
// given arguments and waits up to five minutes. number opens an existing store by file path or
// server URL and returns the first cell of a query, or −1 when opening or the query fails. The
// tests check that init is harmless to repeat, that backup and restore on a server point to
// pg_dump, that a password in the URL is refused, and that copying a sample file to the server
// keeps its row numbers and gives byte-identical analysis output.
struct CliOutcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

CliOutcome cli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    // Allows five minutes, more than the other CLI tests, since these runs generate, copy and
    // analyse thousands of records.
    process.waitForFinished(300000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

qint64 number(const QString &location, const QString &sql)
{
    QString error;
    auto store = db::DataStore::open(location, db::DataStore::OpenMode::ExistingOnly, error);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from a void
    // function; the −1 result then fails the caller's comparison.
    EXPECT_TRUE(store) << error.toStdString();
    if (!store)
        return -1;
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(store->database(), sql, {}, message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    // Reads row 0, column 0, so each query must return a single value.
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}

class ServerCli : public ::testing::Test {
protected:
    test::ServerDatabase server;
    QTemporaryDir folder;
    // Without a reachable test server the URL is empty and every test fails here with the server's
    // error text.
    void SetUp() override { ASSERT_FALSE(server.url().isEmpty()) << server.error().toStdString(); }
    QString file() const { return folder.filePath(QStringLiteral("data.mdb")); }
};

} // namespace

TEST_F(ServerCli, InitCreatesTheTablesOnceAndBackupPointsToPgDump)
{
    CliOutcome run = cli({QStringLiteral("init"), QStringLiteral("--db"), server.url()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The first init reports that it created the tables.
    EXPECT_TRUE(run.out.startsWith("已在")) << run.out.constData();
    // A second init on the same database must still exit 0 and report the existing tables instead
    // of failing.
    run = cli({QStringLiteral("init"), QStringLiteral("--db"), server.url()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("已有 Quorin 的数据表")) << run.out.constData();

    // On a server URL both backup and restore must fail and name pg_dump; restore also gets --from
    // with the data file path so that it gets past argument checking.
    for (const char *command : {"backup", "restore"}) {
        QStringList args{QString::fromLatin1(command), QStringLiteral("--db"), server.url()};
        if (qstrcmp(command, "restore") == 0)
            args << QStringLiteral("--from") << file();
        run = cli(args);
        EXPECT_NE(run.exitCode, 0) << command;
        EXPECT_TRUE(run.err.contains(QStringLiteral("pg_dump"))) << command << ": " << run.err.toStdString();
    }
    // The help text names pg_dump without needing a server.
    run = cli({QStringLiteral("backup"), QStringLiteral("--help")});
    EXPECT_TRUE(run.out.contains("pg_dump"));
}

TEST_F(ServerCli, APasswordInTheUrlIsRefusedAndNotRepeated)
{
    QString url = server.url();
    // Puts a password after the user name quorin; this relies on the test URL containing
    // "quorin@".
    url.replace(QStringLiteral("quorin@"), QStringLiteral("quorin:Sesam123@"));
    const CliOutcome run = cli({QStringLiteral("init"), QStringLiteral("--db"), url});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral(".pgpass"))) << run.err.toStdString();
    // The refusal points to .pgpass and must not echo the password back on standard error.
    EXPECT_FALSE(run.err.contains(QStringLiteral("Sesam123")));
}

TEST_F(ServerCli, CopyMovesAFileWithItsNumbersAndBothGiveTheSameAnalysis)
{
    // A generated file with 3000 records on 20 machines and 12 fault types gives the copy and the
    // analyses enough to work on.
    CliOutcome run = cli({QStringLiteral("sample"), QStringLiteral("--db"), file(), QStringLiteral("--records"), QStringLiteral("3000"),
                   QStringLiteral("--equipment"), QStringLiteral("20"), QStringLiteral("--types"), QStringLiteral("12"),
                   QStringLiteral("--seed"), QStringLiteral("5")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Gaps in the numbers, as deletions leave them: they must survive the copy.
    {
        QString error;
        auto store = db::DataStore::open(file(), db::DataStore::OpenMode::ExistingOnly, error);
        // The store lives only inside this block, so it is closed before the copy process opens
        // the file.
        ASSERT_TRUE(store);
        QString message;
        // Removes every record whose number is a multiple of 7.
        ASSERT_TRUE(db::ExecuteSql(store->database(), QStringLiteral("delete from 故障登记表 where 序号 % 7 = 0"), {}, message));
    }
    run = cli({QStringLiteral("copy"), QStringLiteral("--from"), file(), QStringLiteral("--to"), server.url()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Equal counts could still hide renumbering; equal sums and maxima of 序号 in three tables show
    // that the numbers themselves were copied.
    for (const char *sql : {"select count(*) from 故障登记表", "select sum(序号) from 故障登记表", "select max(序号) from 故障登记表",
                            "select sum(序号) from 设备信息表", "select sum(序号) from 故障字段表",
                            "select count(*) from 故障登记表 where 故障次数 > 1"}) {
        EXPECT_EQ(number(server.url(), QString::fromUtf8(sql)), number(file(), QString::fromUtf8(sql))) << sql;
    }
    // A period wide enough to take in every generated record; a minimum frequency of 2 keeps the
    // cycle analysis from returning no rows.
    const QStringList period{QStringLiteral("--from"), QStringLiteral("2000-01-01"), QStringLiteral("--to"), QStringLiteral("2099-12-31"),
                             QStringLiteral("--min-frequency"), QStringLiteral("2")};
    const CliOutcome fromFile = cli(QStringList{QStringLiteral("cycle"), QStringLiteral("--db"), file()} + period);
    const CliOutcome fromServer = cli(QStringList{QStringLiteral("cycle"), QStringLiteral("--db"), server.url()} + period);
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    ASSERT_EQ(fromServer.exitCode, 0) << fromServer.err.toStdString();
    // More than two lines, so the comparison is not between two empty tables.
    EXPECT_GT(fromFile.out.count('\n'), 2);
    // The server and the file must give byte-identical cycle output.
    EXPECT_EQ(fromServer.out, fromFile.out);

    // Every statistics result reads the same from both.
    const QStringList span{QStringLiteral("--from"), QStringLiteral("2000-01-01"), QStringLiteral("--to"), QStringLiteral("2099-12-31")};
    // Each entry is a stats result with its options; annual takes a year instead of a period.
    const QList<QStringList> results = {
        QStringList{QStringLiteral("records")} + span,
        QStringList{QStringLiteral("records"), QStringLiteral("--shift"), QStringLiteral("夜班")} + span,
        QStringList{QStringLiteral("totals")} + span,
        QStringList{QStringLiteral("types"), QStringLiteral("--top"), QStringLiteral("5")} + span,
        QStringList{QStringLiteral("types"), QStringLiteral("--shift"), QStringLiteral("白班")} + span,
        QStringList{QStringLiteral("equipment")} + span,
        QStringList{QStringLiteral("equipment"), QStringLiteral("--order"), QStringLiteral("hours")} + span,
        QStringList{QStringLiteral("pareto")} + span,
        QStringList{QStringLiteral("annual"), QStringLiteral("--year"), QStringLiteral("2024")},
        QStringList{QStringLiteral("annual"), QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--shift"), QStringLiteral("夜班")},
    };
    for (const QStringList &result : results) {
        const CliOutcome a = cli(QStringList{QStringLiteral("stats")} + result + QStringList{QStringLiteral("--db"), file()});
        const CliOutcome b = cli(QStringList{QStringLiteral("stats")} + result + QStringList{QStringLiteral("--db"), server.url()});
        EXPECT_EQ(a.exitCode, 0) << result.join(u' ').toStdString() << a.err.toStdString();
        EXPECT_EQ(b.exitCode, 0) << result.join(u' ').toStdString() << b.err.toStdString();
        // At least the heading and one data row, so identical empty outputs cannot pass.
        EXPECT_GT(a.out.count('\n'), 1) << result.join(u' ').toStdString();
        EXPECT_EQ(b.out, a.out) << result.join(u' ').toStdString();
    }

    // New rows get numbers past every copied one.
    {
        QString error;
        auto store = db::DataStore::open(server.url(), db::DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store);
        QString message;
        // Inserts a bare record on the server and reads back its number through returning 序号.
        const db::SqlOutcome added = db::ExecuteSql(
            store->database(), QStringLiteral("insert into 故障登记表 (日期, 设备编号) values ('2024-01-01', 'N') returning 序号"), {}, message);
        ASSERT_TRUE(added) << message.toStdString();
        // The new number must be above the file's highest, so the server's numbering continues
        // after the copied rows.
        EXPECT_GT(added.lastInsertId.toLongLong(), number(file(), QStringLiteral("select max(序号) from 故障登记表")));
    }

    // A second copy into the now filled database is refused and changes nothing.
    const qint64 before = number(server.url(), QStringLiteral("select count(*) from 故障登记表"));
    run = cli({QStringLiteral("copy"), QStringLiteral("--from"), file(), QStringLiteral("--to"), server.url()});
    // Copying into a database that already holds data exits with 2 and names 已有数据.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("已有数据"))) << run.err.toStdString();
    // The refused copy must leave the row count unchanged.
    EXPECT_EQ(number(server.url(), QStringLiteral("select count(*) from 故障登记表")), before);
}
