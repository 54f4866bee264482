/*
 * Tests the statistics report builders. It checks the header captions of faultFrequencyReport for
 * several shifts. It also feeds equipmentRanking, computed from a test database, into
 * equipmentRankingReport, then writes the result to PDF and reads the text back. Both tests check
 * the layout name, the captions and the data rows.
 */
#include "statistics/StatisticsReports.h"

#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"
#include "support/TestDatabase.h"

#include "PdfText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Looks up a named control in the report layout and returns its caption. A missing control yields
// a marker text, so a wrong name fails the comparison with a readable value instead of
// dereferencing null.
QString caption(const statistics::StatisticsReport &report, const char *name)
{
    const reports::Control *control = report.layout.control(QString::fromUtf8(name));
    return control ? control->caption : QStringLiteral("<missing>");
}

} // namespace

TEST(StatisticsReports, HeadersNameThePeriodAndShiftOfTheData)
{
    const struct {
        const char *name;
        QString shift;
        const char *shiftCaption;
    } cases[] = {
        {"one shift", QStringLiteral("夜班"), "班次：夜班"},
        {"every shift", QStringLiteral("所有"), "班次：所有"},
        {"a shift typed in Latin letters", QStringLiteral("Day"), "班次：Day"},
    };
    // One ranked type, F1 with 5.5 hours in 2 occurrences. Its single row is what makes the footer
    // say one type is listed.
    const db::RecordSet ranking({"故障字段", "累计时间", "累计次数"}, {{"F1", 5.5, 2}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const statistics::PeriodFilter shown{QDate(2024, 1, 1), QDate(2024, 2, 29), c.shift};
        // Record count, hours and occurrences reach the footer from these totals as given, not
        // from the ranking rows: 4 records, 10.5 hours, 5 occurrences.
        const statistics::PeriodTotals totals{4, QStringLiteral("10.5"), QStringLiteral("5")};
        const auto report = statistics::faultFrequencyReport(shown, QStringLiteral("20"), totals, ranking);
        EXPECT_EQ(report.layout.name, QStringLiteral("arp_故障频率"));
        EXPECT_EQ(caption(report, "vardate"), QStringLiteral("2024-01-01 至 2024-02-29"));
        EXPECT_EQ(caption(report, "varbc"), QString::fromUtf8(c.shiftCaption));
        EXPECT_EQ(caption(report, "varws"), QStringLiteral("统计前20位故障类型"));
        EXPECT_EQ(caption(report, "vartotalcs"), QStringLiteral("列出 1 种故障类型，记录 4 条，累计故障时间 10.5 小时，累计故障次数 5 次"));
        EXPECT_EQ(report.data.recordCount(), 1);
    }
}

TEST(StatisticsReports, EquipmentRankingFooterTotalsTheRankedTable)
{
    test::TestDatabase db;
    const QDate day(2024, 6, 1);
    db.addRecord(day, "P", "x", 2, 1, QStringLiteral("夜班"));
    db.addRecord(day, "P", "x", 3, 1, QStringLiteral("白班"));
    db.addRecord(day, "Q", "x", 9.5, 2, QStringLiteral("白班"));
    db.addRecord(day.addDays(1), "S", "x", 50, 9, QStringLiteral("夜班")); // outside the period
    QString message;
    // Worked totals for the one day, all shifts: P 2+3 = 5 hours in 2 occurrences, Q 9.5 hours in
    // 2. That gives 2 machines, 3 records, 14.5 hours and 4 occurrences.
    const auto ranking = statistics::equipmentRanking(db.database(), day, day, message);
    ASSERT_TRUE(ranking) << message.toStdString();
    const auto report = statistics::equipmentRankingReport(day, day, *ranking);
    EXPECT_EQ(report.layout.name, QStringLiteral("arp_单机台排名"));
    EXPECT_EQ(caption(report, "vardate"), QStringLiteral("2024-06-01 至 2024-06-01"));
    EXPECT_EQ(caption(report, "varbc"), QStringLiteral("班次：所有"));
    EXPECT_EQ(caption(report, "vartotalcs"), QStringLiteral("共 2 台设备，记录 3 条，累计故障时间 14.5 小时，累计故障次数 4 次"));
    ASSERT_EQ(report.data.recordCount(), 2);
    // P and Q tie on 2 occurrences, and Q's 9.5 hours put it ahead of P's 5.
    EXPECT_EQ(report.data.text(0, 0), QStringLiteral("Q"));

    // The same as a PDF, as the command-line tool writes it.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ranking.pdf"));
    QString error;
    ASSERT_TRUE(reports::writeReportPdf(report.layout, report.data, pdf, &error, reports::PageGeometry::a4()))
        << error.toStdString();
    const auto text = test::pdfText(pdf);
    // When no text can be extracted from the PDF, the test is skipped rather than failed.
    if (!text)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_TRUE(text->contains(QStringLiteral("班次：所有")));
    EXPECT_TRUE(text->contains(QStringLiteral("共 2 台设备，记录 3 条，累计故障时间 14.5 小时"))) << text->toStdString();
}
