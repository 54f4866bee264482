/*
 * Tests ExecuteSql against a fresh test database. The tests cover the message it writes back for
 * each kind of statement, the RecordSet a select returns and its cursor, bound values, how
 * failures are classified, and a Transaction that rolls back when left without commit and keeps
 * rows after commit. Each test creates its own TestDatabase fixture before calling ExecuteSql.
 * ExecuteSql is given only the statement, the bound values and a message to fill.
 */
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::db;

// The table pins the message rule. For a statement without records, the message is the text before
// the first blank, in its original case, followed by " query successful". For a select, it is the
// row count. So "Update 设备信息表 ..." gives "Update query successful", while "  select ...;" has an
// empty first word and gives " query successful" with no records.
TEST(ExecuteSql, MessagesFollowTheFirstWord)
{
    test::TestDatabase fixture;
    // One equipment row, so a select on 设备信息表 reports "1" while 故障登记表 stays empty and reports "0".
    fixture.addEquipment(QStringLiteral("A01"), QStringLiteral("车床"));
    const struct {
        const char *statement;
        bool expectRecords;
        const char *message;
    } cases[] = {
        {"delete from 故障登记表 ", false, "delete query successful"},
        {"DELETE from 故障登记表", false, "DELETE query successful"},
        {"Update 设备信息表 set 设备名称 = 设备名称", false, "Update query successful"},
        // A leading blank gives an empty first word, which every action test passes.
        {" select * from 设备信息表", false, " query successful"},
        {"select * from 故障登记表", true, "0"},
        {"select * from 设备信息表", true, "1"},
        {"  select * from 设备信息表;", false, " query successful"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement);
        // The sentinel proves that every case overwrites the message, the action cases as well as
        // the selects.
        QString message = QStringLiteral("unchanged");
        const SqlOutcome outcome = ExecuteSql(QString::fromUtf8(c.statement), {}, message);
        EXPECT_TRUE(outcome.ok) << c.statement;
        EXPECT_EQ(outcome.records.has_value(), c.expectRecords) << c.statement;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.statement;
    }
}

// A select that matches nothing still returns a RecordSet, already at its end. Its column names
// follow the table's declared order, so headings can be shown for an empty result.
TEST(ExecuteSql, EmptyTableQueryIsAtItsEnd)
{
    test::TestDatabase fixture;
    QString message;
    const SqlOutcome outcome = ExecuteSql(QStringLiteral("select * from 设备信息表"), {}, message);
    ASSERT_TRUE(outcome.records);
    EXPECT_TRUE(outcome.records->eof());
    EXPECT_EQ(outcome.records->recordCount(), 0);
    EXPECT_EQ(outcome.records->columnNames(),
              (QStringList{QStringLiteral("序号"), QStringLiteral("设备编号"), QStringLiteral("设备名称"), QStringLiteral("型号"),
                           QStringLiteral("位置"), QStringLiteral("投用日期")}));
}

// The three statements fail in different ways: an unknown column, an unknown table and a
// misspelled keyword. Each must give ok false, no records, and the fixed prefix.
TEST(ExecuteSql, FailuresBecomeTheErrorMessage)
{
    test::TestDatabase fixture;
    const char *statements[] = {"select 设备编码 from 设备信息表", "insert into 无此表 values (1)", "selec * from 设备信息表"};
    for (const char *statement : statements) {
        QString message;
        const SqlOutcome outcome = ExecuteSql(QString::fromUtf8(statement), {}, message);
        EXPECT_FALSE(outcome.ok) << statement;
        EXPECT_FALSE(outcome.records) << statement;
        EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: "))) << message.toStdString();
        // Being longer than the prefix shows that the engine's own error text follows it.
        EXPECT_GT(message.size(), QStringLiteral("查询错误: ").size()) << statement;
    }
}

// Both values carry single quotes, and one is shaped like a condition. Bound through ?
// placeholders, they are stored verbatim, and the lookup by the quoted number finds exactly one
// row, so the message is "1".
TEST(ExecuteSql, BoundValuesWithQuotesRoundTrip)
{
    test::TestDatabase fixture;
    const QString number = QStringLiteral("O'Neil-1");
    const QString name = QStringLiteral("车床' OR '1'='1");
    QString message;
    // The outcome is tested directly as a boolean here.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"), {number, name}, message))
        << message.toStdString();
    const SqlOutcome found = ExecuteSql(QStringLiteral("select * from 设备信息表 where 设备编号 = ?"), {number}, message);
    ASSERT_TRUE(found.records);
    ASSERT_EQ(found.records->recordCount(), 1);
    EXPECT_EQ(found.records->text(QStringLiteral("设备名称")), name);
    EXPECT_EQ(message, QStringLiteral("1"));
}

// Rows are ordered by 序号, so column index 1 is 设备编号 and the first row is A01. absolutePosition
// counts from 0, so the second row reads 1.
TEST(ExecuteSql, RecordSetCursorAndAccess)
{
    test::TestDatabase fixture;
    fixture.addEquipment(QStringLiteral("A01"), QStringLiteral("车床"));
    fixture.addEquipment(QStringLiteral("A02"), QStringLiteral("铣床"));
    QString message;
    SqlOutcome outcome = ExecuteSql(QStringLiteral("select * from 设备信息表 order by 序号"), {}, message);
    ASSERT_TRUE(outcome.records);
    RecordSet &records = *outcome.records;
    EXPECT_EQ(records.text(1), QStringLiteral("A01"));
    EXPECT_EQ(records.text(QStringLiteral("设备名称")), QStringLiteral("车床"));
    records.moveNext();
    EXPECT_EQ(records.absolutePosition(), 1);
    EXPECT_EQ(records.text(QStringLiteral("设备编号")), QStringLiteral("A02"));
    records.moveNext();
    EXPECT_TRUE(records.eof());
    // Past the last row there is no current record, so value gives an invalid QVariant.
    EXPECT_FALSE(records.value(0).isValid());
    records.moveLast();
    EXPECT_EQ(records.text(1), QStringLiteral("A02"));
    records.moveFirst();
    records.movePrevious();
    // moveFirst then movePrevious steps before the first row, which sets bof.
    EXPECT_TRUE(records.bof());
}

// The counts taken inside the scope already see the uncommitted rows. The test expects destroying
// the Transaction without commit to undo both inserts, and a committed insert to outlive the
// Transaction.
TEST(Transaction, LeftEarlyLeavesNothingAndCommitKeeps)
{
    test::TestDatabase fixture;
    QString message;
    {
        Transaction transaction(fixture.database());
        ASSERT_TRUE(transaction.begin(message));
        const SqlOutcome type =
            ExecuteSql(QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("电机过热")}, message);
        const SqlOutcome equipment = ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"),
                                                {QStringLiteral("A01"), QStringLiteral("车床")}, message);
        // Both rows were written inside the transaction, so their absence below is the rollback's doing.
        EXPECT_TRUE(type.ok && equipment.ok) << message.toStdString();
        // Each single-row insert reports one affected row, so the sum is 2.
        EXPECT_EQ(type.rowsAffected + equipment.rowsAffected, 2);
        EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 1);
        EXPECT_EQ(fixture.count(QStringLiteral("设备信息表")), 1);
        // left without commit, as after a failing statement
    }
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 0);
    EXPECT_EQ(fixture.count(QStringLiteral("设备信息表")), 0);
    {
        Transaction transaction(fixture.database());
        ASSERT_TRUE(transaction.begin(message));
        ExecuteSql(QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("电机过热")}, message);
        ASSERT_TRUE(transaction.commit(message));
    }
    EXPECT_EQ(fixture.count(QStringLiteral("故障字段表")), 1);
}

// The second insert differs from the first only in the letter case of 设备编号, yet it is expected to
// be a UniqueViolation. The two-argument overload runs statements with no bound values.
TEST(ExecutorFailures, EngineFailuresAreClassifiedFromTheirCodes)
{
    test::TestDatabase fixture;
    QString message;
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"), {QStringLiteral("A1"), QStringLiteral("车床")}, message));

    const SqlOutcome duplicate =
        ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"), {QStringLiteral("a1"), QStringLiteral("铣床")}, message);
    EXPECT_FALSE(duplicate.ok);
    EXPECT_EQ(duplicate.failure, SqlFailure::UniqueViolation);
    EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: "))) << message.toStdString();

    const SqlOutcome badDate =
        ExecuteSql(QStringLiteral("insert into 故障登记表 (日期) values (?)"), {QStringLiteral("2024-02-30")}, message);
    EXPECT_EQ(badDate.failure, SqlFailure::ConstraintOther);

    const SqlOutcome misspelled = ExecuteSql(QStringLiteral("select nosuchcolumn from 设备信息表"), message);
    EXPECT_EQ(misspelled.failure, SqlFailure::Other);

    const SqlOutcome counted = ExecuteSql(QStringLiteral("select * from 设备信息表"), message);
    EXPECT_EQ(counted.failure, SqlFailure::None);
    // rowCount 1 is the single row inserted at the start.
    EXPECT_EQ(counted.rowCount, 1);
}
