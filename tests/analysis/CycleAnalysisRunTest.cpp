/*
 * Runs RunCycleAnalysis end to end against TestDatabase, mostly on both SQLite and PostgreSQL
 * through CycleAnalysisRunOnBothEngines. Requests come from fixtureRequest, which spans the
 * hand-worked cycle fixture's whole period, equipment and fault types, or from requestFor, which
 * asks for fault type F alone over chosen equipment in 2024. Their rows are compared with
 * kMotorRow and kBearingRow or with figures traced by hand in each test. The tests cover the order
 * of refusals, the minimum-frequency rule, progress reports, numbering and sorting, letter case,
 * inclusive period ends, quoted text, a failing statement, and agreement between one-pass and
 * per-type reading of the log.
 */
#include "CycleFixture.h"

#include "analysis/CycleAnalysisRun.h"
#include "db/TextHelpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quorin;
using namespace quorin::analysis;
using quorin::test::TestDatabase;

namespace {

// The fault type that every hand-built record in these tests carries; requestFor selects it alone.
const QString kF = QStringLiteral("F");

// Leaves minFrequency, minInterval and maintenanceCycle at the request's own defaults;
// FixtureGivesTheHandWorkedRows shows that these parse to 2, 3 and 14.
CycleAnalysisRequest fixtureRequest()
{
    CycleAnalysisRequest request;
    request.startDate = dateText(test::fixtureStart());
    request.endDate = dateText(test::fixtureEnd());
    request.equipmentNumbers = {QStringLiteral("A-1"), QStringLiteral("B-2")};
    request.faultTypes = {QStringLiteral("电机过热"), QStringLiteral("皮带断裂"), QStringLiteral("液压泄漏"),
                          QStringLiteral("轴承磨损")};
    return request;
}

// A request for fault type F over the given equipment, 2024, interval 3, T 14, frequency 2.
CycleAnalysisRequest requestFor(const QStringList &equipment)
{
    CycleAnalysisRequest request;
    request.startDate = QStringLiteral("2024-01-01");
    request.endDate = QStringLiteral("2024-12-31");
    request.equipmentNumbers = equipment;
    request.faultTypes = {kF};
    return request;
}

// Offsets count from 2024-01-01, and 2024 has 366 days, so day(0) through day(365) fall inside
// requestFor's period.
QDate day(int offset)
{
    return QDate(2024, 1, 1).addDays(offset);
}

// Feb 1 to Mar 2 of 2024 is 30 days. Stoppage 1.5 rounds to 2, then 2 + 2.5 rounds to 4, and 4
// over 2 records gives 2小时. 30 over T 14 gives 2T and V. Fields follow cycleResultFieldNames
// order.
const CycleResultRow kMotorRow{"1", "电机过热", "30天", "2小时", "30天", "30天", "2", "2T", "V"};
// A-1's Jan 2 is within 3 days of Jan 1, so it gets no cycle. Cycles are then 8 (Jan 2 to 10), 10
// and, for B-2, 10, so 28/3 shows as 9天. Hours 2 + 3 + 4 + 6 of the four counted rows give 15/4,
// shown as 3小时. 9 under 14 gives 0T and X.
const CycleResultRow kBearingRow{"2", "轴承磨损", "9天", "3小时", "8天", "10天", "4", "0T", "X"};

// The analysis reads the same on a data file and on a server database.
class CycleAnalysisRunOnBothEngines : public ::testing::TestWithParam<db::Engine> {};

} // namespace

TEST_P(CycleAnalysisRunOnBothEngines, FixtureGivesTheHandWorkedRows)
{
    TestDatabase database(GetParam());
    test::addCycleFixture(database);
    // The result also carries the parameters the run parsed, so the defaults left in
    // fixtureRequest can be checked below.
    const CycleAnalysisResult result = RunCycleAnalysis(fixtureRequest(), database.database());
    ASSERT_EQ(result.status, CycleRunStatus::Completed) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.rows, (QList<CycleResultRow>{kMotorRow, kBearingRow}));
    EXPECT_EQ(result.parameters.minFrequency, 2);
    EXPECT_EQ(result.parameters.minIntervalDays, 3);
    EXPECT_EQ(result.parameters.maintenanceCycleDays, 14);

    // Another run on the same inputs gives the same; a fault type alone gives the same figures.
    EXPECT_EQ(RunCycleAnalysis(fixtureRequest(), database.database()).rows, result.rows);
    // Run alone, 轴承磨损 is the only selected type that gives a row, so it is numbered 1 instead of
    // 2. Every other figure stays the same, showing that a type's figures do not depend on the
    // types run with it.
    CycleAnalysisRequest bearingOnly = fixtureRequest();
    bearingOnly.faultTypes = {QStringLiteral("轴承磨损")};
    CycleResultRow first = kBearingRow;
    first.ID = QStringLiteral("1");
    EXPECT_EQ(RunCycleAnalysis(bearingOnly, database.database()).rows, QList<CycleResultRow>{first});
}

TEST(CycleAnalysisRun, ChecksInTheirOrder)
{
    // wrongFrom(step) breaks every check from step on, so the refusal seen must be the step-th
    // check's. If a later check ran earlier, its message would show instead. wrongFrom(7) breaks
    // nothing.
    const auto wrongFrom = [](int step) {
        // Every input from `step` on is wrong; the earlier ones are right.
        CycleAnalysisRequest r = fixtureRequest();
        if (step <= 1) {
            r.startDate = QStringLiteral("2024-05-02");
            r.endDate = QStringLiteral("2024-05-01");
        }
        if (step <= 2)
            r.equipmentNumbers.clear();
        if (step <= 3)
            r.faultTypes.clear();
        if (step <= 4)
            r.minFrequency = QStringLiteral("0");
        if (step <= 5)
            r.minInterval = QStringLiteral("-1");
        if (step <= 6)
            r.maintenanceCycle = QStringLiteral("0");
        return r;
    };
    const char *messages[] = {kRefuseStartAfterEnd, kRefuseNoEquipment, kRefuseNoFaultType,
                              kRefuseMinFrequency,  kRefuseMinInterval, kRefuseMaintenanceCycle};
    // Refusals come before the data file is touched: an invalid connection is never used.
    for (int step = 1; step <= 6; ++step) {
        // A default QSqlDatabase is not a usable connection. Each refusal must come without
        // reaching it, while the all-valid request of step 7 does reach it and ends Failed rather
        // than Refused.
        const CycleAnalysisResult result = RunCycleAnalysis(wrongFrom(step), QSqlDatabase());
        EXPECT_EQ(result.status, CycleRunStatus::Refused) << step;
        EXPECT_EQ(result.message, QString::fromUtf8(messages[step - 1])) << step;
        EXPECT_TRUE(result.rows.isEmpty());
    }
    EXPECT_EQ(RunCycleAnalysis(wrongFrom(7), QSqlDatabase()).status, CycleRunStatus::Failed);

    // Each entry changes one field of a valid request and names the refusal expected, or none. The
    // entries show several things: 0.4 is accepted as a frequency, an empty minimum interval is
    // accepted while an empty maintenance cycle is refused, a one-day period is accepted, and
    // 2024-02-30 is refused as a date.
    const struct {
        std::function<void(CycleAnalysisRequest &)> change;
        const char *message; // nullptr: accepted
    } boxes[] = {
        {[](auto &r) { r.minFrequency = QString(); }, kRefuseMinFrequency},
        {[](auto &r) { r.minFrequency = QStringLiteral("次数"); }, kRefuseMinFrequency},
        {[](auto &r) { r.minFrequency = QStringLiteral("-2"); }, kRefuseMinFrequency},
        {[](auto &r) { r.minFrequency = QStringLiteral("0.4"); }, nullptr},
        {[](auto &r) { r.minInterval = QStringLiteral("-0.5"); }, kRefuseMinInterval},
        {[](auto &r) { r.minInterval = QString(); }, nullptr},
        {[](auto &r) { r.minInterval = QStringLiteral("1.5"); }, nullptr},
        {[](auto &r) { r.maintenanceCycle = QString(); }, kRefuseMaintenanceCycle},
        {[](auto &r) { r.maintenanceCycle = QStringLiteral("-14"); }, kRefuseMaintenanceCycle},
        {[](auto &r) { r.maintenanceCycle = QStringLiteral("abc"); }, kRefuseMaintenanceCycle},
        {[](auto &r) { r.maintenanceCycle = QStringLiteral("0.5"); }, nullptr},
        {[](auto &r) { r.startDate = r.endDate; }, nullptr},
        {[](auto &r) { r.endDate = QStringLiteral("2024-02-30"); }, kRefuseInvalidDate},
    };
    AnalysisParameters parameters;
    for (const auto &box : boxes) {
        CycleAnalysisRequest request = fixtureRequest();
        box.change(request);
        // checkCycleAnalysisRequest is the check step alone. It gives a message on refusal and an
        // empty optional on acceptance, filling parameters from the text boxes.
        const std::optional<QString> refusal = checkCycleAnalysisRequest(request, parameters);
        if (box.message)
            EXPECT_EQ(refusal, QString::fromUtf8(box.message)) << request.minFrequency.toStdString();
        else
            EXPECT_FALSE(refusal) << refusal->toStdString();
    }
}

TEST_P(CycleAnalysisRunOnBothEngines, FrequencyTestPerEquipment)
{
    TestDatabase database(GetParam());
    // C: one record of 9 hours, first in the list, so it is the table's first row when it takes
    // part; A: three records (cycles 10, 10); B: two records (cycle 30); all of 1 hour.
    database.addRecord(day(5), QStringLiteral("C"), kF, 9);
    for (int offset : {0, 10, 20})
        database.addRecord(day(offset), QStringLiteral("A"), kF, 1);
    for (int offset : {0, 30})
        database.addRecord(day(offset), QStringLiteral("B"), kF, 1);
    // minimum is the parsed frequency: 2.5 gives 2 and 3.5 gives 4. Cycles are 10 and 10 for A and
    // 30 for B, so while B takes part the mean is 50/3, shown as 16天, and with A alone it is 10天.
    // An equipment takes part only when its record count reaches the minimum.
    const struct {
        const char *box;
        qint64 minimum;
        const char *meanCycle; // "" when no row
        const char *meanStop;
    } cases[] = {
        {"1", 1, "16天", "3小时"},   // every equipment: (9 + 1 + 1 + 1) / 4
        {"0.4", 0, "16天", "3小时"}, // accepted, minimum 0: every equipment with a record
        {"2", 2, "16天", "1小时"},   // C below the minimum: (1 + 1 + 1 + 1) / 4
        {"2.5", 2, "16天", "1小时"}, // half to even
        {"3", 3, "10天", "1小时"},   // exactly at the minimum: A takes part, B (one fewer) does not
        {"3.5", 4, "", ""},          // A one below the minimum too
        {"4", 4, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("minimum frequency box ") + c.box);
        CycleAnalysisRequest request = requestFor({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
        request.minFrequency = QString::fromUtf8(c.box);
        const CycleAnalysisResult result = RunCycleAnalysis(request, database.database());
        ASSERT_EQ(result.status, CycleRunStatus::Completed) << c.box;
        EXPECT_EQ(result.parameters.minFrequency, c.minimum) << c.box;
        // An empty meanCycle marks a case expected to give no row at all, not a row of blank
        // cells.
        if (*c.meanCycle == 0) {
            EXPECT_TRUE(result.rows.isEmpty()) << c.box;
        } else {
            ASSERT_EQ(result.rows.size(), 1) << c.box;
            EXPECT_EQ(result.rows[0].pjgzzq, QString::fromUtf8(c.meanCycle)) << c.box;
            EXPECT_EQ(result.rows[0].pjtjsj, QString::fromUtf8(c.meanStop)) << c.box;
        }
    }
}

TEST_P(CycleAnalysisRunOnBothEngines, ProgressFollowsTheFaultTypeList)
{
    TestDatabase database(GetParam());
    test::addCycleFixture(database);
    // Runs the fixture with the given offered list and selection, collecting every percentage the
    // progress callback reports, and expects the run to complete.
    const auto progressOf = [&](const QStringList &list, const QStringList &selected) {
        CycleAnalysisRequest request = fixtureRequest();
        request.faultTypeList = list;
        request.faultTypes = selected;
        QList<int> seen;
        CycleAnalysisCallbacks callbacks;
        callbacks.progress = [&seen](int percent) { seen << percent; };
        EXPECT_TRUE(RunCycleAnalysis(request, database.database(), callbacks).completed());
        return seen;
    };
    const QStringList four = fixtureRequest().faultTypes;
    // Progress steps through faultTypeList, not the selection. Four entries give 0, 33, 66, 100
    // whether one type or all four are selected, and two thirds showing as 66 means the percentage
    // is rounded down.
    EXPECT_EQ(progressOf(four, {four.last()}), (QList<int>{0, 33, 66, 100}));
    EXPECT_EQ(progressOf(four, four), (QList<int>{0, 33, 66, 100}));
    EXPECT_EQ(progressOf({}, four), (QList<int>{0, 33, 66, 100})); // no list: the selected ones are the list
    // A list of one entry reports 100 alone, with no 0 before it.
    EXPECT_EQ(progressOf({four.first()}, {four.first()}), QList<int>{100});

    // A long list: every whole percent once, in order.
    QStringList many;
    // With 301 entries several steps land on the same whole percent. Each percent from 0 to 100
    // must still be reported exactly once and in rising order, so repeats are not passed on.
    for (int i = 0; i < 301; ++i)
        many << QStringLiteral("类型%1").arg(i, 3, 10, QChar(u'0'));
    QList<int> expected;
    for (int percent = 0; percent <= 100; ++percent)
        expected << percent;
    EXPECT_EQ(progressOf(many, {many[7], many[250]}), expected);

    // kCycleDoneText is compared by its exact text.
    EXPECT_EQ(QString::fromUtf8(kCycleDoneText), QStringLiteral("数据处理完成！"));
}

TEST_P(CycleAnalysisRunOnBothEngines, RowsNumberedInListOrderThenSorted)
{
    TestDatabase database(GetParam());
    test::addCycleFixture(database);
    CycleAnalysisRequest request = fixtureRequest();
    // The sort key is the heading of the mean-cycle column, as cycleResultHeadings lists it.
    request.sortKey = QStringLiteral("平均故障周期");
    QList<CycleResultRow> produced;
    CycleAnalysisCallbacks callbacks;
    // rowProduced sees each row as it is made, numbered in fault-type list order, before the sort
    // is applied to result.rows.
    callbacks.rowProduced = [&produced](const CycleResultRow &row) { produced << row; };
    const CycleAnalysisResult result = RunCycleAnalysis(request, database.database(), callbacks);
    EXPECT_EQ(produced, (QList<CycleResultRow>{kMotorRow, kBearingRow})); // production order
    // Sorting keeps each row's ID, so the sorted table reads 2 before 1. 9天 before 30天 shows the
    // column is compared as a number, since text order would put 30天 first.
    EXPECT_EQ(result.rows, (QList<CycleResultRow>{kBearingRow, kMotorRow})); // 9天 before 30天

    request.sortDirection = SortDirection::Descending;
    EXPECT_EQ(RunCycleAnalysis(request, database.database()).rows, (QList<CycleResultRow>{kMotorRow, kBearingRow}));
}

TEST_P(CycleAnalysisRunOnBothEngines, EquipmentInListOrderNotInFileOrder)
{
    // The list puts 车床 (che) before 磨床 (mo); the file's index orders 磨床 first. The first
    // equipment's first record is the one whose hours count without a cycle.
    TestDatabase database(GetParam());
    database.addRecord(day(0), QStringLiteral("车床"), kF, 10);
    database.addRecord(day(10), QStringLiteral("车床"), kF, 0);
    database.addRecord(day(0), QStringLiteral("磨床"), kF, 1);
    database.addRecord(day(10), QStringLiteral("磨床"), kF, 0);
    // Each equipment has a first record then a 10-day cycle of 0 h. Only the first listed
    // equipment's first record counts its hours, so the stoppage is 10/3, shown as 3小时, with 车床
    // first, and 1/3, shown as 0小时, with 磨床 first.
    const struct {
        QStringList equipment;
        const char *meanStop;
    } cases[] = {
        {{QStringLiteral("车床"), QStringLiteral("磨床")}, "3小时"}, // (10 + 0 + 0) / 3
        {{QStringLiteral("磨床"), QStringLiteral("车床")}, "0小时"}, // (1 + 0 + 0) / 3
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.equipment.join(u',').toStdString());
        const CycleAnalysisResult result = RunCycleAnalysis(requestFor(c.equipment), database.database());
        ASSERT_EQ(result.rows.size(), 1);
        EXPECT_EQ(result.rows[0].pjtjsj, QString::fromUtf8(c.meanStop)) << c.equipment.join(u',').toStdString();
        // Two cycles plus the one counted first row give a sample of 3 in either order.
        EXPECT_EQ(result.rows[0].tjybsl, QStringLiteral("3"));
    }
}

TEST_P(CycleAnalysisRunOnBothEngines, SameDateRecordsInEntryOrder)
{
    TestDatabase database(GetParam());
    // Entered first though dated later. Records of one date are taken in entry order, so the 7 h
    // record carries the 10-day cycle, and the 3 h record, a 0-day gap under the minimum 3, is not
    // counted. The other order would give (1 + 3) / 2, shown as 2小时.
    database.addRecord(day(10), QStringLiteral("A"), kF, 7); // entered first
    database.addRecord(day(0), QStringLiteral("A"), kF, 1);
    database.addRecord(day(10), QStringLiteral("A"), kF, 3);
    // Day 0 (1 h), day 10 first entry (7 h, cycle 10), day 10 second entry (repeat): (1 + 7) / 2.
    const CycleAnalysisResult result = RunCycleAnalysis(requestFor({QStringLiteral("A")}), database.database());
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0].pjtjsj, QStringLiteral("4小时"));
}

TEST_P(CycleAnalysisRunOnBothEngines, LetterCaseAsTheDataFileComparesIt)
{
    TestDatabase database(GetParam());
    // Three spellings of one equipment and one fault type. The data file's comparison ignores
    // letter case here, so all three records are one equipment's: cycles 10 and 15 give 25/2,
    // shown as 12天, with a sample of 3.
    database.addRecord(day(0), QStringLiteral("ab-1"), QStringLiteral("LEAK"), 1);
    database.addRecord(day(10), QStringLiteral("AB-1"), QStringLiteral("leak"), 1);
    database.addRecord(day(25), QStringLiteral("Ab-1"), QStringLiteral("Leak"), 1);
    // Listing the equipment under both spellings must not count its records twice; the row is the
    // same in both runs.
    for (const QStringList &equipment : {QStringList{QStringLiteral("AB-1")},
                                         QStringList{QStringLiteral("AB-1"), QStringLiteral("ab-1")}}) {
        CycleAnalysisRequest request = requestFor(equipment);
        request.faultTypes = {QStringLiteral("Leak")};
        const CycleAnalysisResult result = RunCycleAnalysis(request, database.database());
        ASSERT_EQ(result.rows.size(), 1) << equipment.size();
        // One equipment, counted once: cycles 10 and 15.
        EXPECT_EQ(result.rows[0].cells(),
                  (QStringList{"1", "Leak", "12天", "1小时", "10天", "15天", "3", "0T", "X"})) << equipment.size();
    }
}

TEST_P(CycleAnalysisRunOnBothEngines, PeriodEndsAreIncluded)
{
    TestDatabase database(GetParam());
    // Days 9 and 41 fall just outside the period from day 10 to day 40, so only the two records on
    // its ends count, giving one cycle of 30 and a sample of 2.
    for (int offset : {9, 10, 40, 41})
        database.addRecord(day(offset), QStringLiteral("A"), kF, 1);
    CycleAnalysisRequest request = requestFor({QStringLiteral("A")});
    request.startDate = dateText(day(10));
    request.endDate = dateText(day(40));
    request.minInterval = QStringLiteral("0");
    const CycleAnalysisResult result = RunCycleAnalysis(request, database.database());
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0].pjgzzq, QStringLiteral("30天"));
    EXPECT_EQ(result.rows[0].tjybsl, QStringLiteral("2"));

    // A single record has no cycle, so a completed run with no row is the expected outcome, not a
    // failure.
    request.endDate = request.startDate; // one day: accepted, one record, no cycle
    const CycleAnalysisResult oneDay = RunCycleAnalysis(request, database.database());
    EXPECT_TRUE(oneDay.completed());
    EXPECT_TRUE(oneDay.rows.isEmpty());
}

TEST_P(CycleAnalysisRunOnBothEngines, QuotesInNamesAreJustText)
{
    TestDatabase database(GetParam());
    const QString equipment = QStringLiteral("O'Neil-1");
    // Text that would close a quoted literal and add a statement if it were pasted into SQL. The
    // run must treat it as a plain value, and the table must still hold both records afterwards.
    const QString faultType = QStringLiteral("油封'漏'); DROP TABLE 故障登记表; --");
    database.addRecord(day(0), equipment, faultType, 1);
    database.addRecord(day(20), equipment, faultType, 1);
    CycleAnalysisRequest request = requestFor({equipment});
    request.faultTypes = {faultType};
    const CycleAnalysisResult result = RunCycleAnalysis(request, database.database());
    ASSERT_TRUE(result.completed()) << result.message.toStdString();
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0].gzlx, faultType);
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 2);
}

TEST_P(CycleAnalysisRunOnBothEngines, FailingStatementStopsTheRun)
{
    TestDatabase database(GetParam());
    test::addCycleFixture(database);
    // A file whose fault log lacks a column the analysis reads.
    QSqlQuery alter(database.database());
    // Renaming the column the analysis reads lets the request pass every check, so the failure
    // comes from the statement at run time.
    ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE 故障登记表 RENAME COLUMN 故障时间 TO 停机小时")));
    int rowsSeen = 0;
    CycleAnalysisCallbacks callbacks;
    callbacks.rowProduced = [&rowsSeen](const CycleResultRow &) { ++rowsSeen; };
    const CycleAnalysisResult result = RunCycleAnalysis(fixtureRequest(), database.database(), callbacks);
    EXPECT_EQ(result.status, CycleRunStatus::Failed);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("查询错误: "))) << result.message.toStdString();
    // The message carries the database's own error text, which names the missing column.
    EXPECT_TRUE(result.message.contains(QStringLiteral("故障时间"))) << result.message.toStdString();
    EXPECT_TRUE(result.rows.isEmpty());
    // A failed run hands on nothing, neither through rowProduced nor in result.rows.
    EXPECT_EQ(rowsSeen, 0);
}

TEST_P(CycleAnalysisRunOnBothEngines, OnePassGivesWhatTheStatementsPerTypeGive)
{
    TestDatabase database(GetParam());
    const test::VariedPlant plant = test::addVariedPlant(database);
    const QStringList allEquipment = plant.equipment;
    // M-02 is a stored spelling of plant's m-02, so this selection names one equipment in the
    // other letter case.
    QStringList someEquipment = {plant.equipment[4], QStringLiteral("M-02"), plant.equipment[0]};
    QStringList types = plant.faultTypes.mid(0, 5);
    // LEAK beside Leak names the same fault type twice under two spellings; both readings must
    // treat them alike.
    QStringList typesBothCases = types + QStringList{QStringLiteral("LEAK")};
    const struct {
        const char *from;
        const char *to;
        QStringList equipment;
        QStringList faultTypes;
        const char *minInterval;
        const char *minFrequency;
        bool someRows;
    } cases[] = {
        {"2024-01-01", "2024-12-31", allEquipment, types, "3", "2", true},
        {"2023-01-01", "2025-12-31", allEquipment, types, "0", "1", true},
        {"2023-01-01", "2025-12-31", someEquipment, typesBothCases, "7", "3", true}, // Leak and LEAK alike
        {"2024-03-01", "2024-06-30", someEquipment, {types[1], types[2]}, "1", "1", true},
        {"2024-01-01", "2024-12-31", allEquipment, {plant.faultTypes[4]}, "3", "2", false}, // no record in 2024
    };
    for (const auto &c : cases) {
        CycleAnalysisRequest request = requestFor(c.equipment);
        request.startDate = QString::fromUtf8(c.from);
        request.endDate = QString::fromUtf8(c.to);
        request.faultTypes = c.faultTypes;
        // The offered list in another order than the index's, with entries nobody chose.
        request.faultTypeList = QStringList{plant.faultTypes[5]} + c.faultTypes;
        std::reverse(request.faultTypeList.begin(), request.faultTypeList.end());
        request.minInterval = QString::fromUtf8(c.minInterval);
        request.minFrequency = QString::fromUtf8(c.minFrequency);
        // Runs the same request with one way of reading the log, collecting the produced rows and
        // the progress percentages.
        const auto run = [&](db::FaultLogReading reading, QList<CycleResultRow> &produced, QList<int> &progress) {
            request.reading = reading;
            CycleAnalysisCallbacks callbacks;
            callbacks.rowProduced = [&produced](const CycleResultRow &row) { produced << row; };
            callbacks.progress = [&progress](int percent) { progress << percent; };
            return RunCycleAnalysis(request, database.database(), callbacks);
        };
        SCOPED_TRACE(std::string(c.from) + " " + c.minInterval + " " + c.faultTypes.join(u',').toStdString());
        QList<CycleResultRow> perTypeRows, onePassRows;
        QList<int> perTypeProgress, onePassProgress;
        const CycleAnalysisResult perType = run(db::FaultLogReading::PerFaultType, perTypeRows, perTypeProgress);
        const CycleAnalysisResult onePass = run(db::FaultLogReading::OnePass, onePassRows, onePassProgress);
        ASSERT_TRUE(perType.completed()) << perType.message.toStdString();
        ASSERT_TRUE(onePass.completed()) << onePass.message.toStdString();
        EXPECT_EQ(!perType.rows.isEmpty(), c.someRows);
        EXPECT_EQ(onePass.rows, perType.rows);
        // Rows must reach rowProduced in list order with either reading, not just end up the same
        // after sorting.
        EXPECT_EQ(onePassRows, perTypeRows); // handed on in list order either way
        ASSERT_FALSE(onePassProgress.isEmpty());
        EXPECT_EQ(onePassProgress.last(), 100);
        // The one-pass progress must rise without going back and end at 100.
        EXPECT_TRUE(std::is_sorted(onePassProgress.begin(), onePassProgress.end()));
        // The run must not leave sorting turned off in the server session; enable_sort must read
        // on after each one-pass run.
        if (GetParam() == db::Engine::PostgreSQL) { // a long period's walk leaves the server's planning as it was
            QSqlQuery setting(database.database());
            ASSERT_TRUE(setting.exec(QStringLiteral("SELECT current_setting('enable_sort')")) && setting.next());
            EXPECT_EQ(setting.value(0).toString(), QStringLiteral("on"));
        }
    }
    // The hand-worked plant read in one pass.
    TestDatabase fixture(GetParam());
    // The fixture read in one pass must also give the hand-worked rows.
    test::addCycleFixture(fixture);
    CycleAnalysisRequest request = fixtureRequest();
    request.reading = db::FaultLogReading::OnePass;
    EXPECT_EQ(RunCycleAnalysis(request, fixture.database()).rows, (QList<CycleResultRow>{kMotorRow, kBearingRow}));
}

TEST(CycleAnalysisRun, RecordQueryWalksTheCoveringIndexWithoutSorting)
{
    TestDatabase database;
    test::addCycleFixture(database);
    QSqlQuery plan(database.database());
    // cycleRecordStatement takes the fault type, start date and end date as its three bound
    // values, in that order. In SQLite's EXPLAIN QUERY PLAN rows, the fourth column holds the
    // detail text read below.
    ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + cycleRecordStatement()));
    plan.addBindValue(QStringLiteral("轴承磨损"));
    plan.addBindValue(QStringLiteral("2024-01-01"));
    plan.addBindValue(QStringLiteral("2024-12-31"));
    ASSERT_TRUE(plan.exec());
    QStringList details;
    while (plan.next())
        details << plan.value(3).toString();
    const QString text = details.join(u'\n');
    // The plan must read the named covering index alone and build no temporary B-tree, which
    // SQLite adds when rows need sorting outside an index.
    EXPECT_TRUE(text.contains(QStringLiteral("USING COVERING INDEX 故障登记表_故障名称_设备编号_日期"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
}

// Each parameterised test runs once per engine, labelled by engineName.
INSTANTIATE_TEST_SUITE_P(BothEngines, CycleAnalysisRunOnBothEngines,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });
