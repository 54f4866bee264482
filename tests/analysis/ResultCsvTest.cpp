/*
 * Checks the CSV output of cycle analysis results. writeCycleResultCsv writes a UTF-8 byte order
 * mark, the heading row and each row in the given order, with CRLF endings, onto a device, and
 * reports failure when the device refuses writes. cycleResultCsv in Stream form yields the same
 * text without the mark. The spreadsheet form moves units out of figure cells into the headings,
 * marks those cells as numbers, and puts an apostrophe before a cell that begins with "=".
 */
#include "analysis/ResultCsv.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace quorin::analysis;

TEST(ResultCsv, BomHeadingsRowsInOrder)
{
    const QList<CycleResultRow> rows = {
        {"2", "轴承磨损", "9天", "3小时", "8天", "10天", "4", "0T", "X"},
        {"1", "电机过热", "30天", "2小时", "30天", "30天", "2", "2T", "V"},
    };
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeCycleResultCsv(buffer, rows));
    const QByteArray bytes = buffer.data();
    // EF BB BF is the UTF-8 byte order mark, so the text proper starts at byte three.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("序号,故障类型,平均故障周期,平均停机时间,最短故障周期,最长故障周期,统计样本数量,比例关系,是否受控\r\n"
                             "2,轴承磨损,9天,3小时,8天,10天,4,0T,X\r\n"
                             "1,电机过热,30天,2小时,30天,30天,2,2T,V\r\n"));
    // Both paths must give the same text after the mark, so a change to one has to be made to the
    // other.
    EXPECT_EQ(cycleResultCsv(rows, quorin::CsvForm::Stream), bytes.mid(3));
    EXPECT_EQ(cycleResultCsv({}, quorin::CsvForm::Stream).count('\n'), 1); // headings only
}

TEST(ResultCsv, ReportsAFullDevice)
{
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    // A buffer open only for reading refuses writes, so the call must return false even with no
    // rows to write.
    EXPECT_FALSE(writeCycleResultCsv(readOnly, {}));
}

TEST(ResultCsv, TheSpreadsheetFormHasNumbersWithTheirUnitsInTheHeadings)
{
    EXPECT_EQ(cycleSpreadsheetHeadings().join(u','),
              QStringLiteral("序号,故障类型,平均故障周期(天),平均停机时间(小时),最短故障周期(天),最长故障周期(天),"
                             "统计样本数量,比例关系(T),是否受控"));
    const struct {
        CycleResultRow row;
        const char *written;
    } cases[] = {
        {{"1", "轴承磨损", "195天", "1.5小时", "29天", "400天", "4", "14T", "V"}, "1,轴承磨损,195,1.5,29,400,4,14,V"},
        {{"2", "=1+1", "11天", "1小时", "11天", "11天", "2", "1T", "X"}, "2,'=1+1,11,1,11,11,2,1,X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        const QList<quorin::CsvRow> cells = cycleResultCells({c.row});
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(quorin::csvLine(cells[0]), QString::fromUtf8(c.written) + QStringLiteral("\r\n"));
        // Column 2 holds 195 taken from "195天" as a number, while column 1 stays text even when it
        // reads like a formula.
        EXPECT_TRUE(cells[0][2].isNumber);
        EXPECT_FALSE(cells[0][1].isNumber);
    }
}
