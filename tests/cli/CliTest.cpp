/*
 * Runs the built command-line program as a child process and checks three things: init creates a
 * Quorin schema but refuses a file that is not a Quorin database and leaves it untouched; sample
 * data is reproducible from its seed and has a plausible shape; and bad arguments end with exit
 * code 2 and a single line on standard error. runCli collects the exit code and both output
 * streams. tableDigest reopens a written file through DataStore and reduces its three tables to
 * one hash, so two files can be compared.
 */
#include "db/DataStore.h"
#include "db/Schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program named by the QUORIN_CLI_PATH macro with args and waits up to 120 seconds
// before reading its status and output.
CliRun runCli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Hashes every cell of the three tables as text followed by '|', with rows ordered by 序号, so files
// with equal rows in equal order give equal digests; the separator keeps cells "ab","c" apart from
// "a","bc".
QByteArray tableDigest(const QString &path)
{
    QString error;
    auto store = quorin::db::DataStore::open(path, quorin::db::DataStore::OpenMode::ExistingOnly, error);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table : {"设备信息表", "故障字段表", "故障登记表"}) {
        QSqlQuery query(store->database());
        query.exec(QStringLiteral("select * from %1 order by 序号").arg(QString::fromUtf8(table)));
        while (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                hash.addData(query.value(i).toString().toUtf8() + '|');
    }
    return hash.result();
}

} // namespace

TEST(Cli, InitCreatesSchemaAndRefusesForeignFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.mdb"));
    CliRun run = runCli({QStringLiteral("init"), QStringLiteral("--db"), path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    {
        QString error;
        auto store = quorin::db::DataStore::open(path, quorin::db::DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store);
        EXPECT_TRUE(quorin::db::hasQuorinSchema(store->database()));
    }
    EXPECT_EQ(runCli({QStringLiteral("init"), QStringLiteral("--db"), path}).exitCode, 0); // ours: left alone

    const QString foreign = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, not a database\n");
    file.close();
    // A plain-text file must be refused with exit 2 and the 不是 Quorin 数据文件 message, and its bytes
    // must read back unchanged afterwards.
    run = runCli({QStringLiteral("init"), QStringLiteral("--db"), foreign});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("不是 Quorin 数据文件")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("plain text, not a database\n"));
}

TEST(Cli, SampleIsDeterministicAndRealistic)
{
    QTemporaryDir dir;
    // The seed is the last pair, so its value is the list's last element.
    const QStringList common = {QStringLiteral("--equipment"), QStringLiteral("8"), QStringLiteral("--types"),
                                QStringLiteral("40"), QStringLiteral("--records"), QStringLiteral("3000"),
                                QStringLiteral("--seed"), QStringLiteral("7")};
    const QString first = dir.filePath(QStringLiteral("a.mdb"));
    const QString second = dir.filePath(QStringLiteral("b.mdb"));
    const QString other = dir.filePath(QStringLiteral("c.mdb"));
    CliRun run = runCli(QStringList{QStringLiteral("sample"), QStringLiteral("--db"), first} + common);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(runCli(QStringList{QStringLiteral("sample"), QStringLiteral("--db"), second} + common).exitCode, 0);
    QStringList otherArgs = common;
    // Only the seed changes, from 7 to 8, so a differing digest can come only from the seed.
    otherArgs.last() = QStringLiteral("8");
    ASSERT_EQ(runCli(QStringList{QStringLiteral("sample"), QStringLiteral("--db"), other} + otherArgs).exitCode, 0);
    EXPECT_EQ(tableDigest(first), tableDigest(second));
    EXPECT_NE(tableDigest(first), tableDigest(other));

    QString error;
    auto store = quorin::db::DataStore::open(first, quorin::db::DataStore::OpenMode::ExistingOnly, error);
    QSqlQuery query(store->database());
    // Columns 0 and 1 count equipment and fault types, and 2 counts records. Columns 3 and 4 give
    // the date range, and 5 counts records with 故障次数 = 1, since a true comparison sums as 1.
    // Column 6 counts distinct 班次. Column 7 counts hours with more than one decimal: 1.25 gives
    // 12.5, which differs from its rounding 13. Column 8 counts records whose 设备编号 has no row in
    // 设备信息表.
    ASSERT_TRUE(query.exec(QStringLiteral(
        "select (select count(*) from 设备信息表), (select count(*) from 故障字段表), count(*), min(日期), max(日期),"
        " sum(故障次数 = 1), count(distinct 班次), sum(故障时间 * 10 <> round(故障时间 * 10)),"
        " (select count(*) from 故障登记表 g where not exists (select 1 from 设备信息表 s where s.设备编号 = g.设备编号))"
        " from 故障登记表")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 8);
    EXPECT_EQ(query.value(1).toInt(), 40); // more than the base list: generated combinations
    EXPECT_EQ(query.value(2).toInt(), 3000);
    EXPECT_GE(query.value(3).toString(), QStringLiteral("2023-01-01"));
    EXPECT_LE(query.value(4).toString(), QStringLiteral("2025-12-31"));
    // More than 2000 of 3000 means over two thirds of the records.
    EXPECT_GT(query.value(5).toInt(), 2000); // counts mostly 1
    EXPECT_EQ(query.value(6).toInt(), 2);    // 夜班 / 白班
    EXPECT_EQ(query.value(7).toInt(), 0);    // hours with one decimal
    EXPECT_EQ(query.value(8).toInt(), 0);    // every record names a registered equipment
    ASSERT_TRUE(query.exec(QStringLiteral("select count(distinct 故障字段) from 故障字段表")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 40);
}

TEST(Cli, BadArgumentsGiveOneLineAndExitTwo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mdb"));
    // Each case is wrong in a different way: a non-number count, a date not in yyyy-MM-dd form, an
    // unknown option and an unknown command.
    const QList<QStringList> cases = {
        {QStringLiteral("sample"), QStringLiteral("--records"), QStringLiteral("many"), QStringLiteral("--db"), path},
        {QStringLiteral("sample"), QStringLiteral("--from"), QStringLiteral("27/08/2002"), QStringLiteral("--db"), path},
        {QStringLiteral("sample"), QStringLiteral("--colour"), QStringLiteral("red")},
        {QStringLiteral("frobnicate")},
    };
    for (const QStringList &args : cases) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        // trimmed drops the trailing newline, so a one-line message has no newline left, while two
        // lines would leave one.
        EXPECT_EQ(run.err.trimmed().count(u'\n'), 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    const CliRun help = runCli({QStringLiteral("sample"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--records")));
    // Sample data goes only into an empty file.
    ASSERT_EQ(runCli({QStringLiteral("sample"), QStringLiteral("--db"), path, QStringLiteral("--records"), QStringLiteral("10")}).exitCode, 0);
    // The file now holds ten records, so a second sample run into it is refused with exit 2.
    EXPECT_EQ(runCli({QStringLiteral("sample"), QStringLiteral("--db"), path}).exitCode, 2);
}
