// The streamed export of a period's records writes byte for byte what the materialised table
// writes through the same writer, on both engines, for the values that need care.
#include "statistics/StatisticsExport.h"

#include "db/DatabaseUrl.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Shift text that the period filter treats as every shift; with it the export also takes the row
// whose shift is NULL.
const QString kAll = QStringLiteral("所有");

// Each test in this suite runs once per engine listed in the instantiation at the end of the file,
// with the engine as the parameter.
class StatisticsExportOnBothEngines : public ::testing::TestWithParam<db::Engine> {};

// Builds the reference bytes: the period query is read whole into a record set, turned into a
// table and written through a fresh writer of the same form, so the streamed export must equal
// this path byte for byte.
QByteArray materialised(const QSqlDatabase &database, const statistics::PeriodFilter &filter, CsvForm form)
{
    QString message;
    const auto records = statistics::runQuery(database, statistics::periodRecordsStatement(filter), message);
    // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning
    // void; on a failed query the table is skipped, so the byte comparison in the test fails as
    // well.
    EXPECT_TRUE(records) << message.toStdString();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, form);
    if (records)
        statistics::writeTable(writer, statistics::recordsTable(*records));
    return buffer.data();
}

} // namespace

TEST_P(StatisticsExportOnBothEngines, StreamedRecordsEqualTheMaterialisedTable)
{
    test::TestDatabase db(GetParam());
    db.addFaultType(QStringLiteral("F"));
    const QDate day(2024, 5, 1);
    // Texts a spreadsheet would run or split, hours with binary noise, a decimal tie at the
    // fifteenth digit, whole hours, large counts.
    db.addRecord(day, QStringLiteral("=A,1"), QStringLiteral("say \"hi\""), 0.1 + 0.2, 3, QStringLiteral("-夜班"));
    // 1234567890.015625 is exact in binary and has sixteen significant digits; the expected text
    // rounds this tie at the fifteenth digit up, to 1234567890.01563, and keeps the two-line text
    // quoted.
    db.addRecord(day, QStringLiteral("@B"), QStringLiteral("two\nlines"), 1234567890.015625, 9999);
    db.addRecord(day.addDays(1), QStringLiteral("C"), QStringLiteral("轴承磨损"), 2.0, 1, QStringLiteral("白班"));
    db.addRecord(day.addDays(2), QStringLiteral("D"), QStringLiteral("F"), 1e-7, 1);
    db.addRecord(day.addDays(3), QStringLiteral("E"), QStringLiteral("F"), 0.5);
    QSqlQuery nulls(db.database());
    // A raw insert leaves shift, hours and count NULL; the expected line ",2024-05-02,,E,F,,"
    // shows each NULL as an empty field.
    ASSERT_TRUE(nulls.exec(QStringLiteral("INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                          "VALUES ('2024-05-02', NULL, 'E', 'F', NULL, NULL)")));
    db.addRecord(day.addDays(30), QStringLiteral("Z"), QStringLiteral("F"), 1); // outside the period

    // Both bounds are inclusive, May 1 to May 4, so six rows fall inside: five added records and
    // the NULL row; the May 31 record stays out.
    const statistics::PeriodFilter filter{day, day.addDays(3), kAll};
    for (const CsvForm form : {CsvForm::Stream, CsvForm::Spreadsheet}) {
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        CsvWriter writer(buffer, form);
        QList<int> percents;
        QString message;
        // The callback only collects percentages; on success the message must read 6, the number
        // of rows in the period.
        ASSERT_TRUE(statistics::streamPeriodRecords(db.database(), filter, writer, 6,
                                                    [&](int percent) { percents << percent; }, message))
            << message.toStdString();
        EXPECT_EQ(message, QStringLiteral("6"));
        EXPECT_EQ(buffer.data(), materialised(db.database(), filter, form));
        EXPECT_EQ(percents.constLast(), 100);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        const QString text = QString::fromUtf8(buffer.data());
        // The leading comma of each expected line follows the first column; texts starting with =,
        // @ or - gain an apostrophe in both forms, and 0.1 + 0.2 is written as 0.3.
        EXPECT_TRUE(text.contains(QStringLiteral(",'-夜班,\"'=A,1\",\"say \"\"hi\"\"\",0.3,3\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(",'@B,\"two\nlines\",1234567890.01563,9999\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(",2024-05-02,,E,F,,\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(",轴承磨损,2,1\r\n"))) << text.toStdString();
        // Only the spreadsheet form starts with the UTF-8 byte order mark.
        EXPECT_EQ(buffer.data().startsWith("\xEF\xBB\xBF"), form == CsvForm::Spreadsheet);
    }
}

TEST(StatisticsExport, StoredBytesThatAreNotUtf8ReadAsTheWindowsReadThem)
{
    test::TestDatabase db;
    QSqlQuery odd(db.database());
    // Stores bytes that are not valid UTF-8 in two text columns; the streamed output must still
    // equal the materialised one and be valid UTF-8.
    ASSERT_TRUE(odd.exec(QStringLiteral("INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                        "VALUES ('2024-05-01', CAST(x'ff41' AS TEXT), x'c3', 'F', 1.5, 1)")));
    const statistics::PeriodFilter filter{QDate(2024, 5, 1), QDate(2024, 5, 1), kAll};
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    CsvWriter writer(buffer, CsvForm::Stream);
    QString message;
    // Passes 0 and no progress callback, so the export must run without a listener.
    ASSERT_TRUE(statistics::streamPeriodRecords(db.database(), filter, writer, 0, {}, message)) << message.toStdString();
    EXPECT_EQ(buffer.data(), materialised(db.database(), filter, CsvForm::Stream));
    EXPECT_TRUE(buffer.data().isValidUtf8());
}

// Test names carry the engine name given by test::engineName.
INSTANTIATE_TEST_SUITE_P(BothEngines, StatisticsExportOnBothEngines,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });
