// The due list on hand-worked pairs around its boundaries.
#include "DueFixture.h"

#include "db/TextHelpers.h"
#include "inspection/DueCsv.h"
#include "inspection/DueInspections.h"
#include "inspection/WorkRecords.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;
using inspection::DueStatus;

namespace {

// One hand-worked row of the due list; each offset counts days from the fixture's today T, and
// interval is the text intervalText gives for the mean gap, with one decimal.
struct Expected {
    const char *type;
    const char *equipment;
    qint64 failures;
    int lastOffset;
    const char *interval;
    int nextOffset;
    int inspectOffset;
    DueStatus status;
};

// Worked out by hand from the fixture's comments (today T, lead 3, horizon 14, minimum interval 3).
const Expected kListed[] = {
    {"三次失效", "E01", 3, -20, "10.0", -10, -13, DueStatus::Overdue},
    {"合并重复", "E02", 3, -9, "12.0", 3, 0, DueStatus::Today},
    {"明日点检", "E02", 3, -10, "14.0", 4, 1, DueStatus::Upcoming},
    {"范围末日", "E02", 3, -3, "20.0", 17, 14, DueStatus::Upcoming},
    {"提前期跨今日", "E03", 3, -8, "10.0", 2, -1, DueStatus::Overdue},
    {"小数间隔", "E03", 3, -10, "10.5", 0, -3, DueStatus::Overdue},
    {"回溯窗口", "E01", 3, -10, "10.0", 0, -3, DueStatus::Overdue},
    {"大小写", "E04", 3, -10, "10.0", 0, -3, DueStatus::Overdue},
    {"未来记录", "E01", 3, -10, "10.0", 0, -3, DueStatus::Overdue},
};
// Types in the fixture that default parameters must leave out: two failures are below the default
// minimum, the one-day repeat merges and leaves two, and the inspect date falls one day past the
// horizon.
const char *const kNotListed[] = {"两次失效", "重复不计", "超出范围"};

// Each test gets a fresh TestDatabase that SetUp fills with the fixture, so tests never see
// another test's rows.
class DueList : public ::testing::Test {
protected:
    void SetUp() override { test::addDueFixture(m_database); }
    // Runs the library search on the fixture's database; the empty default filter lets every row
    // through, as EachPairAroundTheBoundaries relies on.
    inspection::DueResult find(const inspection::DueParameters &parameters, const inspection::DueFilter &filter = {})
    {
        return inspection::findDueInspections(m_database.database(), parameters, filter);
    }
    // Default parameters planned from the fixture's day; the hand-worked outcomes assume lead 3,
    // horizon 14 and minimum interval 3.
    inspection::DueParameters defaults() const { return inspection::defaultDueParameters(test::dueFixtureToday()); }
    test::TestDatabase m_database;
};

// Linear search that returns the first row with this fault type, or nullptr. Each fixture pair has
// its own type, so the first match is the only one. The pointer points into result.rows and is
// valid only while that result lives.
const inspection::DueRow *rowOf(const inspection::DueResult &result, const QString &type)
{
    for (const inspection::DueRow &row : result.rows) {
        if (row.faultType == type)
            return &row;
    }
    return nullptr;
}

} // namespace

TEST_F(DueList, EachPairAroundTheBoundaries)
{
    const QDate t = test::dueFixtureToday();
    const inspection::DueResult result = find(defaults());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Comparing the count catches any extra row that the per-type lookups below would not notice.
    EXPECT_EQ(result.rows.size(), std::size(kListed));
    for (const Expected &expected : kListed) {
        SCOPED_TRACE(expected.type);
        const inspection::DueRow *row = rowOf(result, QString::fromUtf8(expected.type));
        ASSERT_NE(row, nullptr);
        // Upper-cased because the 大小写 pair was entered as both E04 and e04, so the row may carry
        // either spelling.
        EXPECT_EQ(row->equipmentNo.toUpper(), QString::fromUtf8(expected.equipment));
        EXPECT_EQ(row->failureCount, expected.failures);
        EXPECT_EQ(row->lastFailure, t.addDays(expected.lastOffset));
        // Checked before it is dereferenced on the next line; a missing interval stops this row's
        // checks instead of crashing.
        ASSERT_TRUE(row->intervalDays);
        EXPECT_EQ(inspection::intervalText(*row->intervalDays), QString::fromUtf8(expected.interval));
        // Every type has too few intervals for a Weibull fit, so each row must fall back to the
        // mean interval.
        EXPECT_EQ(row->basis, inspection::DueBasis::MeanInterval);
        EXPECT_EQ(row->expectedNext, t.addDays(expected.nextOffset));
        EXPECT_EQ(row->inspectBy, t.addDays(expected.inspectOffset));
        EXPECT_EQ(row->status, expected.status);
    }
    for (const char *type : kNotListed)
        EXPECT_EQ(rowOf(result, QString::fromUtf8(type)), nullptr) << type;
    // 超出范围 has enough failures: it counts as a pair though it is not listed.
    EXPECT_EQ(result.pairs, qint64(std::size(kListed)) + 1);
    // Overdue: 三次失效, 提前期跨今日, 小数间隔, 回溯窗口, 大小写, 未来记录 (6). Today: 合并重复. Upcoming: 明日点检 and 范围末日.
    EXPECT_EQ(result.count(DueStatus::Overdue), 6);
    EXPECT_EQ(result.count(DueStatus::Today), 1);
    EXPECT_EQ(result.count(DueStatus::Upcoming), 2);
    EXPECT_TRUE(result.needsAttention());
}

TEST_F(DueList, SortedByInspectByDate)
{
    const inspection::DueResult result = find(defaults());
    ASSERT_TRUE(result.ok);
    // Non-decreasing, not strictly increasing, because several rows share the inspect date T-3.
    for (qsizetype i = 1; i < result.rows.size(); ++i)
        EXPECT_LE(result.rows[i - 1].inspectBy, result.rows[i].inspectBy) << i;
    // The earliest inspect date is T-13 (三次失效) and the latest is T+14 (范围末日), which sits on the
    // horizon's last day.
    EXPECT_EQ(result.rows.first().faultType, QStringLiteral("三次失效"));
    EXPECT_EQ(result.rows.last().faultType, QStringLiteral("范围末日"));
}

TEST_F(DueList, HorizonAndLeadMoveTheBoundaries)
{
    struct Case {
        qint64 horizon;
        qint64 lead;
        const char *type;
        bool listed;
        DueStatus status;
    };
    // Each case changes only horizon and lead. For example, 提前期跨今日 expects its next failure at
    // T+2: lead 0 puts inspection at T+2 (Upcoming), and lead 2 puts it at T (Today). 明日点检 expects
    // T+4, so lead 4 puts it at T.
    const Case cases[] = {
        {15, 3, "超出范围", true, DueStatus::Upcoming}, // inspect T+15 within 15 days
        {13, 3, "范围末日", false, DueStatus::NotListed}, // inspect T+14 beyond 13
        {14, 0, "提前期跨今日", true, DueStatus::Upcoming}, // no lead: inspect T+2
        {14, 2, "提前期跨今日", true, DueStatus::Today},    // inspect T
        {14, 4, "明日点检", true, DueStatus::Today},        // next T+4, inspect T
        {0, 3, "明日点检", false, DueStatus::NotListed},    // horizon 0 lists today and overdue only
        {0, 3, "合并重复", true, DueStatus::Today},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " horizon " + std::to_string(c.horizon) + " lead " + std::to_string(c.lead));
        inspection::DueParameters parameters = defaults();
        parameters.horizonDays = c.horizon;
        parameters.leadDays = c.lead;
        const inspection::DueResult result = find(parameters);
        ASSERT_TRUE(result.ok);
        const inspection::DueRow *row = rowOf(result, QString::fromUtf8(c.type));
        EXPECT_EQ(row != nullptr, c.listed);
        // The status is compared only for listed rows; the NotListed entries only document the
        // expectation.
        if (row && c.listed) {
            EXPECT_EQ(row->status, c.status);
        }
    }
}

TEST_F(DueList, MinimumFailuresAndInterval)
{
    inspection::DueParameters parameters = defaults();
    // Lowering the minimum to 2 admits 两次失效 and the merged 重复不计.
    parameters.minFailures = 2;
    // With two failures enough, 两次失效 (T-20, T-10) is due at T-3 and 重复不计 (T-30, T-20) at T-13.
    const inspection::DueResult two = find(parameters);
    ASSERT_TRUE(two.ok);
    ASSERT_NE(rowOf(two, QStringLiteral("两次失效")), nullptr);
    EXPECT_EQ(rowOf(two, QStringLiteral("两次失效"))->inspectBy, test::dueFixtureToday().addDays(-3));
    ASSERT_NE(rowOf(two, QStringLiteral("重复不计")), nullptr);
    EXPECT_EQ(rowOf(two, QStringLiteral("重复不计"))->failureCount, 2);

    // A minimum interval of 1: the record a day later is a failure of its own, so 重复不计 has 3
    // failures (T-30, T-20, T-19), mean 5.5, next T-19+5 = T-14, inspect T-17.
    parameters = defaults();
    // With a minimum interval of 1, records one day apart stay separate; at the default of 3, T-19
    // merges into T-20.
    parameters.minIntervalDays = 1;
    const inspection::DueResult one = find(parameters);
    ASSERT_TRUE(one.ok);
    const inspection::DueRow *row = rowOf(one, QStringLiteral("重复不计"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->failureCount, 3);
    // value_or(0) turns a missing interval into a failed text comparison rather than an exception.
    EXPECT_EQ(inspection::intervalText(row->intervalDays.value_or(0)), QStringLiteral("5.5"));
    EXPECT_EQ(row->inspectBy, test::dueFixtureToday().addDays(-17));
}

TEST_F(DueList, FiltersChooseRowsIgnoringLetterCase)
{
    // The first brace is the equipment filter and the second the fault-type filter. A lowercase
    // e02 still selects the three E02 rows: 合并重复, 明日点检 and 范围末日.
    const inspection::DueResult e02 = find(defaults(), {{QStringLiteral("e02")}, {}});
    ASSERT_TRUE(e02.ok);
    ASSERT_EQ(e02.rows.size(), 3);
    for (const inspection::DueRow &row : e02.rows)
        EXPECT_EQ(row.equipmentNo, QStringLiteral("E02"));
    EXPECT_EQ(e02.rows.first().equipmentName, QStringLiteral("车床"));

    // A fault-type filter alone picks the single 小数间隔 row, which belongs to E03.
    const inspection::DueResult type = find(defaults(), {{}, {QStringLiteral("小数间隔")}});
    ASSERT_EQ(type.rows.size(), 1);
    EXPECT_EQ(type.rows.first().equipmentNo, QStringLiteral("E03"));
}

TEST_F(DueList, HistoryNewestFirst)
{
    db::RecordSet records;
    QString message;
    // Asked with lowercase e04, the history still returns all three 大小写 records, including the one
    // stored as e04. They come newest first, so row 0 is T-10 and row 2 is T-30.
    ASSERT_TRUE(inspection::pairHistory(m_database.database(), QStringLiteral("e04"), QStringLiteral("大小写"), records,
                                        message))
        << message.toStdString();
    ASSERT_EQ(records.recordCount(), 3);
    const QDate t = test::dueFixtureToday();
    EXPECT_EQ(records.text(0, records.columnIndex(QStringLiteral("日期"))), dateText(t.addDays(-10)));
    EXPECT_EQ(records.text(2, records.columnIndex(QStringLiteral("日期"))), dateText(t.addDays(-30)));
}

TEST_F(DueList, AFailedStatementIsReported)
{
    // Dropping the failure table makes the search statement fail. The result must then report not
    // ok and carry the 查询错误 prefix instead of returning an empty list.
    QSqlQuery(m_database.database()).exec(QStringLiteral("DROP TABLE 故障登记表"));
    const inspection::DueResult result = find(defaults());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("查询错误: "))) << result.message.toStdString();
}

TEST_F(DueList, ReadsTheWindowOnACoveringIndex)
{
    QSqlQuery plan(m_database.database());
    // The plan is taken for the same statement text the search uses. The two bound dates are the
    // three-year look-back start and today for the fixture day, 2021-06-15 and 2024-06-15.
    ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + inspection::dueRecordStatement()));
    plan.addBindValue(QStringLiteral("2021-06-15"));
    plan.addBindValue(QStringLiteral("2024-06-15"));
    ASSERT_TRUE(plan.exec());
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString() + u'\n';
    // COVERING INDEX means the rows are read from the index alone. The absence of TEMP B-TREE
    // means no separate sort or grouping structure is built.
    EXPECT_TRUE(detail.contains(QStringLiteral("COVERING INDEX"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("TEMP B-TREE"))) << detail.toStdString();

    QSqlQuery history(m_database.database());
    ASSERT_TRUE(history.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + inspection::pairHistoryStatement()));
    // The history statement takes the fault type first and the equipment second, so this bind
    // order must match its placeholders.
    history.addBindValue(QStringLiteral("大小写"));
    history.addBindValue(QStringLiteral("E04"));
    ASSERT_TRUE(history.exec());
    detail.clear();
    while (history.next())
        detail += history.value(3).toString() + u'\n';
    EXPECT_TRUE(detail.contains(QStringLiteral("COVERING INDEX"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("TEMP B-TREE"))) << detail.toStdString();
}

TEST_F(DueList, CsvHeaderAndCells)
{
    // Filtering to 合并重复 gives one row. 上次更新 2024-06-06 is T-9, the inspect date equals today, and
    // model and location are empty. Each CSV line ends with CRLF.
    const inspection::DueResult result = find(defaults(), {{}, {QStringLiteral("合并重复")}});
    const QString csv = QString::fromUtf8(inspection::dueCsv(result.rows, CsvForm::Stream));
    EXPECT_EQ(csv, QStringLiteral("设备编号,设备名称,型号,位置,故障类型,失效次数,上次更新,依据,间隔天,预计下次故障,点检日期,状态\r\n"
                                  "E02,车床,,,合并重复,3,2024-06-06,平均间隔（数据不足）,12.0,2024-06-18,2024-06-15,今日\r\n"));
}

namespace {

// One work record on the pair 三次失效 / E01 (failures T-40, T-30, T-20: mean 10, next T-10,
// inspect T-13 with lead 3), and where it leaves the pair.
struct WorkCase {
    const char *name;
    int dayOffset;
    const char *action;
    const char *result;
    int todayOffset;      // the day the list is made, from T
    int renewalOffset;    // 上次更新
    int inspectOffset;
    DueStatus status;
};

// Worked cases with a mean of 10. A replacement at T-5 renews the pair, so next is T+5 and inspect
// T+2. A repair at T-12 gives inspect T-5. A sound inspection at T-1 defers by the lead of 3 to
// T+2. Done at T with today T+3, it becomes due on T+3, which is Today.
const WorkCase kWorkCases[] = {
    {"no work", 0, nullptr, nullptr, 0, -20, -13, DueStatus::Overdue},
    {"a replacement restarts the age", -5, "预防更换", "已处理", 0, -5, 2, DueStatus::Upcoming},
    {"a repair restarts the age", -12, "修复", "已处理", 0, -12, -5, DueStatus::Overdue},
    {"work before the last failure renews nothing", -25, "预防更换", "已处理", 0, -20, -13, DueStatus::Overdue},
    {"work after today is not yet done", 2, "预防更换", "已处理", 0, -20, -13, DueStatus::Overdue},
    {"an inspection renews nothing; found sound it waits one lead time", -1, "点检", "正常", 0, -20, 2, DueStatus::Upcoming},
    {"found sound today: due again after one lead time", 0, "点检", "正常", 3, -20, 3, DueStatus::Today},
    {"a hazard found leaves the item as it was", -1, "点检", "发现隐患", 0, -20, -13, DueStatus::Overdue},
    {"a sound inspection before the last failure says nothing now", -22, "点检", "正常", 0, -20, -13, DueStatus::Overdue},
};

} // namespace

TEST(DueListWork, RenewalsRestartTheAgeAndASoundInspectionWaitsOneLeadTime)
{
    const QDate t = test::dueFixtureToday();
    for (const WorkCase &c : kWorkCases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own database, so a work record from one case never reaches the
        // next.
        test::TestDatabase database;
        test::addDueFixture(database);
        if (c.action) {
            QString message;
            // A positive return means the record was stored. The equipment is given as lowercase
            // e01 and must still apply to the E01 pair.
            ASSERT_GT(inspection::addWorkRecord(database.database(),
                                                {0, t.addDays(c.dayOffset), QStringLiteral("e01"), QStringLiteral("三次失效"),
                                                 QString::fromUtf8(c.action), QString::fromUtf8(c.result), {}, {}},
                                                message),
                      0)
                << message.toStdString();
        }
        const inspection::DueResult result =
            inspection::findDueInspections(database.database(), inspection::defaultDueParameters(t.addDays(c.todayOffset)));
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        const inspection::DueRow *row = rowOf(result, QStringLiteral("三次失效"));
        ASSERT_NE(row, nullptr);
        // Work never moves the last failure, only the renewal date that the age is counted from.
        EXPECT_EQ(row->lastFailure, t.addDays(-20));
        EXPECT_EQ(row->lastRenewal, t.addDays(c.renewalOffset));
        EXPECT_EQ(row->inspectBy, t.addDays(c.inspectOffset));
        EXPECT_EQ(row->status, c.status);
        // Work on one pair leaves the others alone.
        const inspection::DueRow *other = rowOf(result, QStringLiteral("回溯窗口"));
        ASSERT_NE(other, nullptr);
        // 回溯窗口 is also on E01, yet its renewal stays at its last failure T-10. Work applies to one
        // equipment and fault-type pair, not to the whole machine.
        EXPECT_EQ(other->lastRenewal, t.addDays(-10));
    }
}
