// quorin-cli delete, bin and log: the windows' deletions into the recycle bin, the bin, the audit log.
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Result of one CLI run: the exit code (-1 until set) and both streams decoded from UTF-8.
struct CliOutcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Sets QUORIN_WORKSTATION for the child process. The bin list and the log later report this value
// in their workstation column, and that is what the tests compare. Waits up to five minutes.
CliOutcome cli(const QStringList &args, const QString &workstation = QStringLiteral("工作站甲"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORIN_WORKSTATION"), workstation);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QStringList lines(const QString &text)
{
    // The output rows end in CRLF. Skipping empty parts drops the piece after the last CRLF, so a
    // header with no rows gives exactly one line.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Two machines, two fault types and three records. A001 has two records (电机过热 and 漏油), B002 has
// one (漏油). Deleting A001 or 漏油 removes two records and leaves one.
struct Plant {
    test::TestDatabase fixture;
    qint64 motorRecord = 0;
    Plant()
    {
        fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
        fixture.addEquipment(QStringLiteral("B002"), QStringLiteral("车床"));
        fixture.addFaultType(QStringLiteral("电机过热"));
        fixture.addFaultType(QStringLiteral("漏油"));
        // This is the first record added. The case "--record 1" expects its text, so the cases
        // rely on it getting number 1.
        motorRecord = fixture.addRecord(QDate(2024, 5, 1), QStringLiteral("A001"), QStringLiteral("电机过热"), 2, 1, QStringLiteral("夜班"));
        fixture.addRecord(QDate(2024, 5, 2), QStringLiteral("A001"), QStringLiteral("漏油"), 1);
        fixture.addRecord(QDate(2024, 5, 3), QStringLiteral("B002"), QStringLiteral("漏油"), 1);
    }
};

TEST(HistoryCli, DeleteMovesIntoTheBinWhichListsRestoresAndEmpties)
{
    // Each case gives the delete options, the expected code, the first line of the relevant
    // stream, and how many fault records remain afterwards.
    const struct {
        QStringList args;
        int exitCode;
        QString out; // the first line of standard output, or of standard error when it fails
        qint64 recordsLeft;
    } cases[] = {
        {{QStringLiteral("--record"), QStringLiteral("1")}, 0, QStringLiteral("已删除：2024-05-01 夜班 A001 电机过热（可在回收站恢复）"), 2},
        {{QStringLiteral("--equipment"), QStringLiteral("a001")}, 0, QStringLiteral("已删除：设备 A001 及其故障记录 2 条（可在回收站恢复）"), 1},
        {{QStringLiteral("--type"), QStringLiteral("漏油")}, 0, QStringLiteral("已删除：故障类型 漏油 及其故障记录 2 条（可在回收站恢复）"), 1},
        {{QStringLiteral("--record"), QStringLiteral("99")}, 2, QStringLiteral("该记录不存在或已被删除"), 3},
        {{QStringLiteral("--equipment"), QStringLiteral("Z9")}, 2, QStringLiteral("没有设备编号 Z9"), 3},
        {{QStringLiteral("--type"), QStringLiteral("无此故障")}, 2, QStringLiteral("没有故障类型 无此故障"), 3},
        {{QStringLiteral("--record"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("漏油")}, 2,
         QStringLiteral("quorin-cli delete: 请给出 --record N、--equipment NO 或 --type NAME 中的一个"), 3},
    };
    // A fresh Plant per case means each deletion starts from all three records.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        Plant plant;
        const QString path = plant.fixture.path();
        const CliOutcome deleted = cli(QStringList{QStringLiteral("delete"), QStringLiteral("--db"), path} + c.args);
        EXPECT_EQ(deleted.exitCode, c.exitCode) << deleted.err.toStdString();
        // A successful run is judged by standard output and a failing one by standard error. Only
        // the text before the first newline is compared.
        EXPECT_EQ((c.exitCode == 0 ? deleted.out : deleted.err).split(u'\n').value(0), c.out);
        // Every refused case leaves all three records in place.
        EXPECT_EQ(plant.fixture.count(QStringLiteral("故障登记表")), c.recordsLeft);
        if (c.exitCode != 0)
            continue;

        const CliOutcome listed = cli({QStringLiteral("bin"), QStringLiteral("list"), QStringLiteral("--db"), path});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        const QStringList rows = lines(listed.out);
        // One delete makes one batch, so the bin shows the header plus exactly one row.
        ASSERT_EQ(rows.size(), 2) << listed.out.toStdString();
        EXPECT_EQ(rows[0], QStringLiteral("批次,时间,用户,工作站,操作,行数"));
        const QStringList batch = rows[1].split(u',');
        EXPECT_EQ(batch.value(3), QStringLiteral("工作站甲"));
        // The row count is the removed records plus one when an equipment or fault type row also
        // went. For "--equipment a001" that is 3 - 1 + 1 = 3, which shows the lowercase number
        // matched A001. For "--record 1" it is 3 - 2 + 0 = 1.
        EXPECT_EQ(batch.value(5).toLongLong(), 3 - c.recordsLeft + (c.args[0] == QStringLiteral("--record") ? 0 : 1));

        // Restoring by the batch number in the first column brings back all three tables in full.
        const CliOutcome restored = cli({QStringLiteral("bin"), QStringLiteral("restore"), batch.value(0), QStringLiteral("--db"), path});
        EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
        EXPECT_EQ(plant.fixture.count(QStringLiteral("故障登记表")), 3);
        EXPECT_EQ(plant.fixture.count(QStringLiteral("设备信息表")), 2);
        EXPECT_EQ(plant.fixture.count(QStringLiteral("故障字段表")), 2);
        // The restored batch has left the bin, so naming it again fails with code 2.
        const CliOutcome again = cli({QStringLiteral("bin"), QStringLiteral("restore"), batch.value(0), QStringLiteral("--db"), path});
        EXPECT_EQ(again.exitCode, 2);
        EXPECT_EQ(again.err.trimmed(), QStringLiteral("回收站中没有批次 %1").arg(batch.value(0)));

        // Emptied before a date: only what is older goes.
        cli({QStringLiteral("delete"), QStringLiteral("--db"), path, QStringLiteral("--record"), QString::number(plant.motorRecord)});
        // The motor record is deleted again, making a batch dated today. Emptying before
        // 2000-01-01 keeps it, so the list stays at header plus one row. Emptying with no date
        // then leaves only the header.
        const CliOutcome kept = cli({QStringLiteral("bin"), QStringLiteral("empty"), QStringLiteral("--before"), QStringLiteral("2000-01-01"),
                                     QStringLiteral("--db"), path});
        EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
        EXPECT_EQ(lines(cli({QStringLiteral("bin"), QStringLiteral("list"), QStringLiteral("--db"), path}).out).size(), 2);
        const CliOutcome emptied = cli({QStringLiteral("bin"), QStringLiteral("empty"), QStringLiteral("--db"), path});
        EXPECT_EQ(emptied.exitCode, 0) << emptied.err.toStdString();
        EXPECT_EQ(lines(cli({QStringLiteral("bin"), QStringLiteral("list"), QStringLiteral("--db"), path}).out).size(), 1);
    }
}

// Each wrong use of "bin" exits with 2 and prints exactly one message line. --db is placed after
// the other words, so the command must accept it there.
TEST(HistoryCli, BinRefusesBadWords)
{
    Plant plant;
    const struct {
        QStringList args;
        const char *err;
    } cases[] = {
        {{QStringLiteral("bin")}, "quorin-cli bin: 请给出 list、restore BATCH 或 empty"},
        {{QStringLiteral("bin"), QStringLiteral("restore")}, "quorin-cli bin restore: 请给出批次号"},
        {{QStringLiteral("bin"), QStringLiteral("restore"), QStringLiteral("x1")}, "quorin-cli bin restore: 批次号应为正整数，而不是 'x1'"},
        {{QStringLiteral("bin"), QStringLiteral("list"), QStringLiteral("--before"), QStringLiteral("2024-01-01")}, "quorin-cli bin: --before 只用于 empty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliOutcome run = cli(c.args + QStringList{QStringLiteral("--db"), plant.fixture.path()});
        EXPECT_EQ(run.exitCode, 2);
        // trimmed removes the trailing newline, so the whole message must match exactly.
        EXPECT_EQ(run.err.trimmed(), QString::fromUtf8(c.err));
    }
}

TEST(HistoryCli, TheLogListsEveryChangeFilteredByDateUserAndOperation)
{
    Plant plant;
    const QString path = plant.fixture.path();
    // Two changes from different workstations: the motor record from 工作站甲, then machine B002 from
    // 工作站乙.
    ASSERT_EQ(cli({QStringLiteral("delete"), QStringLiteral("--db"), path, QStringLiteral("--record"), QString::number(plant.motorRecord)}).exitCode, 0);
    ASSERT_EQ(cli({QStringLiteral("delete"), QStringLiteral("--db"), path, QStringLiteral("--equipment"), QStringLiteral("B002")}, QStringLiteral("工作站乙"))
                  .exitCode,
              0);
    // Entries are stamped when they are written, so a period from today to today covers both
    // deletions.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const struct {
        QStringList filters;
        QStringList operations; // column 4 of the rows, in order
    } cases[] = {
        {{}, {QStringLiteral("删除故障记录"), QStringLiteral("删除设备")}},
        {{QStringLiteral("--operation"), QStringLiteral("删除设备")}, {QStringLiteral("删除设备")}},
        {{QStringLiteral("--from"), today, QStringLiteral("--to"), today}, {QStringLiteral("删除故障记录"), QStringLiteral("删除设备")}},
        {{QStringLiteral("--to"), QStringLiteral("2000-01-01")}, {}},
        {{QStringLiteral("--user"), QStringLiteral("没有这个用户")}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filters.join(u' ').toStdString());
        const CliOutcome run = cli(QStringList{QStringLiteral("log"), QStringLiteral("--db"), path} + c.filters);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList rows = lines(run.out);
        // Even an empty result prints the header line.
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0], QStringLiteral("时间,用户,工作站,操作,对象,行数,详情"));
        QStringList operations;
        // Skips the header and takes the fourth field, 操作, of each row. The earlier deletion comes
        // first.
        for (const QString &row : rows.mid(1))
            operations << row.split(u',').value(3);
        EXPECT_EQ(operations, c.operations);
    }
    const QStringList all = lines(cli({QStringLiteral("log"), QStringLiteral("--db"), path}).out);
    // Header plus the two deletions.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1].split(u',').value(2), QStringLiteral("工作站甲"));
    EXPECT_EQ(all[2].split(u',').value(2), QStringLiteral("工作站乙"));
    // Fields from the fifth on are 对象, 行数 and 详情. B002 went with its one record, giving 2 rows.
    // The second deletion made bin batch 2.
    EXPECT_EQ(all[2].split(u',').mid(4), (QStringList{QStringLiteral("设备 B002"), QStringLiteral("2"),
                                                      QStringLiteral("回收站批次 2；设备 B002 及其故障记录 1 条")}));
}

// Two workstations, each logged in with a role of its own, on one server database.
TEST(HistoryCli, TwoWorkstationsOnAServerSeeEachOthersEntriesWithTheirRoles)
{
    // The same kind of plant on a PostgreSQL database, without fault types.
    test::TestDatabase plant(db::Engine::PostgreSQL);
    plant.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    plant.addEquipment(QStringLiteral("B002"), QStringLiteral("车床"));
    const qint64 record = plant.addRecord(QDate(2024, 5, 1), QStringLiteral("A001"), QStringLiteral("电机过热"), 2);
    // The process id keeps role names distinct between concurrent runs, since PostgreSQL roles are
    // shared across the whole server.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString roles[] = {QStringLiteral("quorin_ws_a_") + suffix, QStringLiteral("quorin_ws_b_") + suffix};
    QSqlQuery admin(plant.database());
    for (const QString &role : roles) {
        // An ordinary role: the data tables, and the audit log insert-only (the README's two lines).
        ASSERT_TRUE(admin.exec(QStringLiteral("create role %1 login").arg(role)));
        // The broad grant also covers the log. The revoke that follows takes update, delete and
        // truncate back on that one table, so it must come after the grant.
        ASSERT_TRUE(admin.exec(QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(role)));
        ASSERT_TRUE(admin.exec(QStringLiteral("GRANT SELECT, INSERT ON 操作日志 TO %1").arg(role)));
        ASSERT_TRUE(admin.exec(QStringLiteral("REVOKE UPDATE, DELETE, TRUNCATE ON 操作日志 FROM %1").arg(role)));
    }
    QString urls[2];
    for (int i = 0; i < 2; ++i) {
        // Swaps the "quorin@" user part of the connection URL for the role, so each CLI run
        // connects as its own role.
        urls[i] = plant.path();
        urls[i].replace(QStringLiteral("quorin@"), roles[i] + u'@');
    }

    const CliOutcome first = cli({QStringLiteral("delete"), QStringLiteral("--db"), urls[0], QStringLiteral("--record"), QString::number(record)},
                                 QStringLiteral("工作站甲"));
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    const CliOutcome second = cli({QStringLiteral("delete"), QStringLiteral("--db"), urls[1], QStringLiteral("--equipment"), QStringLiteral("B002")},
                                  QStringLiteral("工作站乙"));
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();

    // Both roles read the same log. Its user column holds the role each deletion connected as,
    // paired with the workstation that made it.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(roles[i].toStdString());
        const QStringList rows = lines(cli({QStringLiteral("log"), QStringLiteral("--db"), urls[i]}).out);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1].split(u',').mid(1, 3), (QStringList{roles[0], QStringLiteral("工作站甲"), QStringLiteral("删除故障记录")}));
        EXPECT_EQ(rows[2].split(u',').mid(1, 3), (QStringList{roles[1], QStringLiteral("工作站乙"), QStringLiteral("删除设备")}));
    }

    // The ordinary role cannot rewrite or remove the log.
    {
        QString error;
        // Connects directly as the second role, outside the CLI, to try changing the log by hand.
        auto store = db::DataStore::open(urls[1], db::DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store) << error.toStdString();
        QSqlQuery tamper(store->database());
        // Both statements must be refused because of the revoke above.
        EXPECT_FALSE(tamper.exec(QStringLiteral("update 操作日志 set 用户 = 'someone'")));
        EXPECT_FALSE(tamper.exec(QStringLiteral("delete from 操作日志")));
    }
    for (const QString &role : roles) {
        // "drop owned by" removes the role's grants, which "drop role" needs first. Results are
        // not checked.
        admin.exec(QStringLiteral("drop owned by %1").arg(role));
        admin.exec(QStringLiteral("drop role %1").arg(role));
    }
}

} // namespace
