/*
 * Runs each parameterised case twice, once against SQLite and once against PostgreSQL, with the
 * suite parameter choosing the engine. Every case builds a TestDatabase for that engine and then
 * works through the application's shared connection (applicationDatabase, ExecuteSql) or through
 * RawStatement on the fixture's database. The cases pin behaviour both engines must share: schema
 * creation, numbers never reused after a delete, letter-case rules limited to ASCII, ISO dates
 * that are validated, rollback of an uncommitted Transaction, ExistingOnly opening, raw rows read
 * one by one with reset and reuse, identical text and binary reads, and serverPassFor's choice of
 * pass. A separate non-parameterised case reads server numbers while the C library's numeric
 * locale uses a decimal comma.
 */
#include "db/DataStore.h"
#include "db/FaultTypeRecords.h"
#include "db/RawStatement.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <string>

namespace quorin::db {
namespace {

using test::TestDatabase;

// Parameterised only by Engine; all state lives in the TestDatabase each case creates, so the
// class itself carries nothing.
class StoreEngineTest : public ::testing::TestWithParam<Engine> {};

// Returns the first column of the first row, or an invalid QVariant when the query failed or
// returned no rows. A failure is still recorded through EXPECT_TRUE with the executor's message,
// so callers comparing toLongLong() see 0 next to a reported error rather than crashing.
QVariant firstValue(const QString &sql, const QVariantList &values = {})
{
    QString message;
    const SqlOutcome outcome = ExecuteSql(sql, values, message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    return outcome.records && !outcome.records->isEmpty() ? outcome.records->value(0, 0) : QVariant();
}

TEST_P(StoreEngineTest, ANewDatabaseGetsTheThreeTables)
{
    // Constructing the fixture is what makes applicationDatabase() usable here; it is checked
    // valid right after, with applicationOpenError() as the failure text.
    TestDatabase fixture(GetParam());
    ASSERT_TRUE(applicationDatabase().isValid()) << applicationOpenError().toStdString();
    EXPECT_EQ(engineOf(applicationDatabase()), GetParam());
    EXPECT_TRUE(hasQuorinSchema(applicationDatabase()));
    // The log table 故障登记表 starts empty on a new database.
    EXPECT_EQ(fixture.count(QStringLiteral("故障登记表")), 0);
}

TEST_P(StoreEngineTest, ARemovedNumberIsNeverGivenOutAgain)
{
    // addEquipment returns the new row's 序号, which the delete below uses.
    TestDatabase fixture(GetParam());
    fixture.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
    const qint64 second = fixture.addEquipment(QStringLiteral("A002"), QStringLiteral("车床"));
    QString message;
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from 设备信息表 where 序号 = ?"), {second}, message));
    // The deleted row held the largest number, so a scheme handing out max + 1 would give its
    // number back; the third row must get a larger one.
    const qint64 third = fixture.addEquipment(QStringLiteral("A003"), QStringLiteral("铣床"));
    EXPECT_GT(third, second);
}

TEST_P(StoreEngineTest, EquipmentNumbersAndFaultNamesAreUniqueWithoutRegardToLetterCase)
{
    TestDatabase fixture(GetParam());
    fixture.addEquipment(QStringLiteral("Ab-01"), QStringLiteral("冲床"));
    fixture.addFaultType(QStringLiteral("Motor 过热"));
    QString message;
    // aB-01 differs from the stored Ab-01 only in ASCII letter case, so the insert must fail as a
    // unique violation, and the message must be in the executor's error form (isErrorMessage).
    const SqlOutcome equipment =
        ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"), {QStringLiteral("aB-01"), QStringLiteral("x")}, message);
    EXPECT_FALSE(equipment.ok);
    EXPECT_EQ(equipment.failure, SqlFailure::UniqueViolation) << message.toStdString();
    EXPECT_TRUE(isErrorMessage(message));
    // The same rule holds for the fault-type catalogue: MOTOR 过热 collides with Motor 过热.
    const SqlOutcome type =
        ExecuteSql(QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("MOTOR 过热")}, message);
    EXPECT_EQ(type.failure, SqlFailure::UniqueViolation) << message.toStdString();
    // Only ASCII letters fold, as in the file: full-width letters are other characters.
    EXPECT_TRUE(ExecuteSql(QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("Ｍotor 过热")}, message))
        << message.toStdString();
}

TEST_P(StoreEngineTest, TextComparisonsAndOrderIgnoreLatinCaseOnly)
{
    TestDatabase fixture(GetParam());
    fixture.addRecord(QDate(2024, 3, 1), QStringLiteral("a001"), QStringLiteral("Pump 漏油"), 1.5);
    fixture.addRecord(QDate(2024, 3, 2), QStringLiteral("A001"), QStringLiteral("pump 漏油"), 2.0);
    fixture.addRecord(QDate(2024, 3, 3), QStringLiteral("B002"), QStringLiteral("PUMP 漏油"), 0.5);
    fixture.addRecord(QDate(2024, 3, 4), QStringLiteral("_x"), QStringLiteral("轴承"), 0.5);
    // a001 and A001 compare equal, so two rows match; the three Pump spellings likewise make
    // three.
    EXPECT_EQ(firstValue(QStringLiteral("select count(*) from 故障登记表 where 设备编号 = ?"), {QStringLiteral("A001")}).toLongLong(), 2);
    EXPECT_EQ(firstValue(QStringLiteral("select count(*) from 故障登记表 where 故障名称 = ?"), {QStringLiteral("pUMP 漏油")}).toLongLong(), 3);
    QString message;
    // Grouping also folds case: the four rows form three groups, _x, a001/A001 (1.5 + 2.0 = 3.5
    // hours) and B002.
    const SqlOutcome grouped = ExecuteSql(
        QStringLiteral("select 设备编号, sum(故障时间) from 故障登记表 group by 设备编号 order by 设备编号"), {}, message);
    ASSERT_TRUE(grouped.records) << message.toStdString();
    ASSERT_EQ(grouped.records->recordCount(), 3);
    // NOCASE orders as lower case: '_' (0x5F) before 'a' (0x61) though after 'A' (0x41).
    EXPECT_EQ(grouped.records->text(0, 0), QStringLiteral("_x"));
    // Which spelling the a001/A001 group reports is left to the engine, so only its lower-case
    // form is compared.
    EXPECT_EQ(grouped.records->text(1, 0).toLower(), QStringLiteral("a001"));
    EXPECT_DOUBLE_EQ(grouped.records->value(1, 1).toDouble(), 3.5);
    EXPECT_EQ(grouped.records->text(2, 0), QStringLiteral("B002"));
}

TEST_P(StoreEngineTest, DatesReadBackAsIsoTextAndCompareAsDates)
{
    TestDatabase fixture(GetParam());
    // 2023-12-31 lies just before the queried range; 2024-02-29 checks that a leap day reads back
    // unchanged.
    fixture.addRecord(QDate(2023, 12, 31), QStringLiteral("A1"), QStringLiteral("x"), 1);
    fixture.addRecord(QDate(2024, 1, 1), QStringLiteral("A1"), QStringLiteral("x"), 1);
    fixture.addRecord(QDate(2024, 2, 29), QStringLiteral("A1"), QStringLiteral("x"), 1);
    QString message;
    // between includes both ends and compares dates, so 2024-01-01 is kept and 2023-12-31 dropped,
    // leaving two rows in date order.
    const SqlOutcome rows = ExecuteSql(QStringLiteral("select 日期 from 故障登记表 where 日期 between ? and ? order by 日期"),
                                       {QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}, message);
    ASSERT_TRUE(rows.records) << message.toStdString();
    ASSERT_EQ(rows.records->recordCount(), 2);
    EXPECT_EQ(rows.records->text(0, 0), QStringLiteral("2024-01-01"));
    EXPECT_EQ(rows.records->text(1, 0), QStringLiteral("2024-02-29"));
    // A date that does not exist is refused by both.
    const SqlOutcome bad = ExecuteSql(QStringLiteral("insert into 故障登记表 (日期, 设备编号) values (?, ?)"),
                                      {QStringLiteral("2023-02-29"), QStringLiteral("A1")}, message);
    // The refusal comes back as a failed outcome with an error-form message, not as a stored row.
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(isErrorMessage(message));
}

TEST_P(StoreEngineTest, ATransactionLeftWithoutCommitLeavesNothing)
{
    TestDatabase fixture(GetParam());
    {
        // The transaction is opened on the same application connection that addEquipment writes
        // through, so the insert belongs to it; leaving the block destroys it uncommitted.
        Transaction transaction(applicationDatabase());
        QString message;
        ASSERT_TRUE(transaction.begin(message)) << message.toStdString();
        fixture.addEquipment(QStringLiteral("T1"), QStringLiteral("试"));
    }
    EXPECT_EQ(fixture.count(QStringLiteral("设备信息表")), 0);
}

TEST_P(StoreEngineTest, ExistingOnlyRefusesADatabaseWithoutTheTables)
{
    TestDatabase fixture(GetParam());
    QString error;
    // On SQLite the fixture's path must be refused in ExistingOnly mode.
    if (GetParam() == Engine::SQLite) {
        EXPECT_FALSE(DataStore::open(fixture.path(), DataStore::OpenMode::ExistingOnly, error));
    } else {
        // The server database exists but is empty until the program first uses it.
        EXPECT_FALSE(DataStore::open(fixture.path(), DataStore::OpenMode::ExistingOnly, error));
        // The refusal names the missing Quorin tables.
        EXPECT_TRUE(error.contains(QStringLiteral("没有 Quorin 的数据表"))) << error.toStdString();
        // The failed open must leave the application's own connection working.
        ASSERT_TRUE(applicationDatabase().isValid());
        EXPECT_TRUE(DataStore::open(fixture.path(), DataStore::OpenMode::ExistingOnly, error)) << error.toStdString();
    }
    // Checked after both branches: on the server the later successful open leaves the earlier
    // refusal's text in error, so it is still non-empty.
    EXPECT_FALSE(error.isEmpty());
}

// Rows of a raw statement come one at a time (on a server, streamed: a failure after the first rows
// comes after those rows, not instead of them); a run left early frees the connection for the next
// statement, and the same statement runs again with new values.
TEST_P(StoreEngineTest, RawRowsStreamAndARunLeftEarlyFreesTheConnection)
{
    TestDatabase fixture(GetParam());
    // A recursive query yielding i from 1 up to the bound value, one row each; the bound is its
    // only parameter.
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    db::RawStatement query(fixture.database(), numbers + QStringLiteral("SELECT i, i * 2 FROM n"));
    ASSERT_TRUE(query.ok()) << query.errorMessage().toStdString();
    // Resets before binding so the same statement can run again, then counts rows and sums column
    // 1 (i * 2). It returns the step that ended the loop, Done normally or Error. For a bound of 3
    // it reads 2 + 4 + 6, giving rows 3 and sum 12.
    const auto readAll = [&query](qint64 last, qint64 &rows, qint64 &sum) {
        query.reset();
        query.bind(1, last);
        rows = 0;
        sum = 0;
        RawStatement::Step step;
        while ((step = query.step()) == RawStatement::Step::Row) {
            ++rows;
            sum += query.integer(1);
        }
        return step;
    };
    qint64 rows = 0, sum = 0;
    EXPECT_EQ(readAll(20000, rows, sum), RawStatement::Step::Done);
    EXPECT_EQ(rows, 20000);
    // The sum of 2i for i from 1 to 20000 is 20000 × 20001.
    EXPECT_EQ(sum, 20000LL * 20001);

    // Ten rows read, then left: the connection serves other statements, and this one anew.
    query.reset();
    query.bind(1, qint64(20000));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(query.step(), RawStatement::Step::Row);
        EXPECT_EQ(query.integer(0), i);
    }
    // Resetting after ten of the 20000 rows abandons the rest; the next statement on the
    // connection must still run, and readAll then reuses this one.
    query.reset();
    EXPECT_EQ(firstValue(QStringLiteral("SELECT count(*) FROM 故障登记表")).toLongLong(), 0);
    EXPECT_EQ(readAll(3, rows, sum), RawStatement::Step::Done);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(sum, 12);

    if (GetParam() == Engine::PostgreSQL) {
        // Division by zero at the 15,000th row: the rows before it arrive first.
        RawStatement failing(fixture.database(), numbers + QStringLiteral("SELECT 10 / (15000 - i), i FROM n"));
        failing.bind(1, qint64(20000));
        qint64 seen = 0;
        RawStatement::Step step;
        while ((step = failing.step()) == RawStatement::Step::Row)
            ++seen;
        EXPECT_EQ(step, RawStatement::Step::Error);
        EXPECT_EQ(seen, 14999);
        // Server errors carry the 查询错误 prefix.
        EXPECT_TRUE(failing.errorMessage().startsWith(QStringLiteral("查询错误: "))) << failing.errorMessage().toStdString();
        // After the failed statement the connection still runs another one to completion.
        EXPECT_EQ(readAll(5, rows, sum), RawStatement::Step::Done);
        EXPECT_EQ(rows, 5);
    }
}

// A raw statement's rows read the same whether the server sends them as text or in binary form: names
// as stored, dates (leap day, the far past and future, the days around 2000-01-01 the binary form counts
// from), hours to the last bit, integers, and nulls.
TEST_P(StoreEngineTest, RawRowsReadTheSameInBinaryAsInText)
{
    TestDatabase fixture(GetParam());
    // The values are chosen so a lossy read shows up. 0.1 + 0.2 and 1/3 have no short decimal
    // form, and 1e-300 is near the bottom of the double range. The dates straddle 2000-01-01, and
    // the equipment names differ only in case (Ab-01, ab-01) or use non-ASCII text.
    const struct {
        QDate date;
        const char *equipment;
        const char *faultType;
        double hours;
    } records[] = {
        {QDate(2024, 2, 29), "Ab-01", "Pump 漏油", 0.1 + 0.2},
        {QDate(1999, 12, 31), "ab-01", "电机过热", 1.0 / 3.0},
        {QDate(2000, 1, 1), "泵站-3", "电机过热", 0},
        {QDate(2000, 1, 2), "B2", "x", 12345678.901},
        {QDate(1900, 3, 1), "B2", "x", -2.5},
        {QDate(2099, 12, 31), "B2", "x", 1e-300},
    };
    for (const auto &record : records)
        fixture.addRecord(record.date, QString::fromUtf8(record.equipment), QString::fromUtf8(record.faultType), record.hours);
    QString message;
    // A row with only date and equipment, leaving fault name and hours null; ORDER BY 序号 puts it
    // after the six records.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into 故障登记表 (日期, 设备编号) values (?, ?)"),
                           {QStringLiteral("2010-06-15"), QStringLiteral("N")}, message))
        << message.toStdString();

    // 日期 >= ? is bound to 1900-01-01 below, so every row qualifies; ordering by 序号 returns them in
    // insertion order.
    const QString sql = QStringLiteral("SELECT 日期, 设备编号, 故障名称, 故障时间, 序号 FROM 故障登记表 WHERE 日期 >= ? ORDER BY 序号");
    // Each row form runs its own statement over the same data; both passes must read identical
    // values.
    for (const RawStatement::ServerRows form : {RawStatement::ServerRows::Text, RawStatement::ServerRows::Binary}) {
        SCOPED_TRACE(form == RawStatement::ServerRows::Binary ? "binary" : "text");
        RawStatement query(fixture.database(), sql, form);
        ASSERT_TRUE(query.ok()) << query.errorMessage().toStdString();
        query.bind(1, QStringLiteral("1900-01-01"));
        qint64 previousNumber = 0;
        for (const auto &record : records) {
            ASSERT_EQ(query.step(), RawStatement::Step::Row);
            EXPECT_EQ(query.date(0), record.date);
            EXPECT_EQ(query.text(1), QString::fromUtf8(record.equipment));
            // textBytes is compared as raw UTF-8 bytes against the source literal, with no QString
            // conversion.
            EXPECT_EQ(query.textBytes(2), QByteArrayView(record.faultType));
            EXPECT_EQ(query.real(3), record.hours); // exactly: no digit lost either way
            // Numbers only grow in insertion order; previousNumber starts at 0, below every 序号 the
            // check accepts.
            EXPECT_GT(query.integer(4), previousNumber);
            if (form == RawStatement::ServerRows::Binary || GetParam() == Engine::SQLite) { // server text: all Text
                EXPECT_EQ(query.kind(3), RawStatement::Kind::Real);
                EXPECT_EQ(query.kind(4), RawStatement::Kind::Integer);
            }
            previousNumber = query.integer(4);
        }
        ASSERT_EQ(query.step(), RawStatement::Step::Row); // the record with nulls
        EXPECT_EQ(query.date(0), QDate(2010, 6, 15));
        EXPECT_TRUE(query.isNull(2));
        EXPECT_EQ(query.kind(3), RawStatement::Kind::Null);
        // A null read as real gives 0, and read as text bytes gives an empty view, so readers need
        // isNull or kind to tell a null from a real zero or an empty name.
        EXPECT_EQ(query.real(3), 0);
        EXPECT_TRUE(query.textBytes(2).isEmpty());
        EXPECT_EQ(query.step(), RawStatement::Step::Done);
    }
}

TEST_P(StoreEngineTest, TheOnePassTestsNoDateForTheWholeLogAndWalksTheIndexForALongPeriod)
{
    TestDatabase fixture(GetParam());
    // Off a server, serverPassFor must answer NotAServer for every period.
    const bool server = GetParam() == Engine::PostgreSQL;
    const auto passFor = [&](const QDate &start, const QDate &end) {
        return serverPassFor(fixture.database(), start, end);
    };
    const QDate first(2020, 1, 1), last(2023, 12, 31); // 1461 days: a long share from 37 days on
    // With no records yet, even a finite period counts as covering the whole log.
    EXPECT_EQ(passFor(first, last), server ? ServerPass::WholeLog : ServerPass::NotAServer); // no record yet
    fixture.addRecord(last, QStringLiteral("A"), QStringLiteral("F"), 1);
    fixture.addRecord(first, QStringLiteral("B"), QStringLiteral("G"), 1);
    fixture.addRecord(first.addDays(100), QStringLiteral("A"), QStringLiteral("F"), 1);
    // Records sit at first, first + 100 days and last, so the data spans first..last. A period
    // holding that whole span is WholeLog, and one cutting a day off either end walks the index
    // when it is long enough. 2021-05-01 plus 36 days is 37 days inclusive and walks the index,
    // while plus 35 is 36 days and goes to ServerPlans. last - 35 to last + 1 year overlaps the
    // data on 36 days only, so it is ServerPlans too, as is a period wholly after last.
    const struct {
        QDate start, end;
        ServerPass pass; // on a server
    } cases[] = {
        {first, last, ServerPass::WholeLog},
        {first.addYears(-5), last.addYears(5), ServerPass::WholeLog},
        {first.addDays(1), last, ServerPass::WalkIndex},
        {first, last.addDays(-1), ServerPass::WalkIndex},
        {QDate(2021, 5, 1), QDate(2021, 5, 1).addDays(36), ServerPass::WalkIndex},
        {QDate(2021, 5, 1), QDate(2021, 5, 1).addDays(35), ServerPass::ServerPlans},
        {last.addDays(-35), last.addYears(1), ServerPass::ServerPlans}, // only the days with data count
        {last.addDays(1), last.addYears(1), ServerPass::ServerPlans},
    };
    for (const auto &c : cases)
        EXPECT_EQ(passFor(c.start, c.end), server ? c.pass : ServerPass::NotAServer)
            << c.start.toString(Qt::ISODate).toStdString() << " " << c.end.toString(Qt::ISODate).toStdString();
    if (server) { // a date no period holds
        QString message;
        ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into 故障登记表 (日期, 设备编号, 故障名称) values ('infinity', 'A', 'F')"),
                               {}, message))
            << message.toStdString();
        // With the 'infinity' row, even a period from year 1 to 9999 misses a record, so it is no
        // longer WholeLog and falls to ServerPlans.
        EXPECT_EQ(passFor(QDate(1, 1, 1), QDate(9999, 12, 31)), ServerPass::ServerPlans);
    }
}

// Each case runs for both engines; engineName gives the instance names shown in test output.
INSTANTIATE_TEST_SUITE_P(BothEngines, StoreEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });

} // namespace
} // namespace quorin::db

namespace quorin {
namespace {

// A process running under a comma-decimal locale (de_DE) reads the server's numbers as they are:
// 2.5 hours stay 2.5, not the 2 that the C library's reader makes of them there.
TEST(ServerNumbers, ReadAlikeUnderACommaDecimalLocale)
{
    // The fixture is PostgreSQL whatever the suite parameters are.
    test::TestDatabase fixture{db::Engine::PostgreSQL};
    QTemporaryDir locales;
    // Builds a de_DE locale with localedef into a temporary directory and points LOCPATH at it, so
    // the machine needs no such locale installed; the wait allows up to five minutes for the
    // build.
    QProcess build;
    build.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                              QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))});
    ASSERT_TRUE(build.waitForFinished(300000));
    ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    // The current LC_NUMERIC name is copied into a std::string before switching, since the pointer
    // setlocale returns may be overwritten by the next call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // strtod stops at the '.', reading 2.0 from "2.5"; this proves the comma locale is in force
    // before the reads.
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.0); // the locale really reads a point otherwise

    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the integer column must be read
    // without passing through double; 1234567.125 and 1e20 are exact doubles.
    db::RawStatement query(fixture.database(), QStringLiteral("select 2.5::float8, 1234567.125::float8, 1e20::float8, "
                                                              "cast(? as double precision), 9007199254740993::bigint"));
    query.bind(1, 0.25);
    ASSERT_EQ(query.step(), db::RawStatement::Step::Row) << query.errorMessage().toStdString();
    // All five columns are read while the comma locale is still set; the locale and LOCPATH are
    // restored before the comparisons.
    const double real0 = query.real(0);
    const double real1 = query.real(1);
    const double real2 = query.real(2);
    const double real3 = query.real(3);
    const qint64 whole = query.integer(4);
    std::setlocale(LC_NUMERIC, previous.c_str());
    qunsetenv("LOCPATH");
    EXPECT_EQ(real0, 2.5);
    EXPECT_EQ(real1, 1234567.125);
    EXPECT_EQ(real2, 1e20);
    EXPECT_EQ(real3, 0.25);
    EXPECT_EQ(whole, 9007199254740993LL);
}

} // namespace
} // namespace quorin
