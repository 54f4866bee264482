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
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("序号,故障类型,平均故障周期,平均停机时间,最短故障周期,最长故障周期,统计样本数量,比例关系,是否受控\r\n"
                             "2,轴承磨损,9天,3小时,8天,10天,4,0T,X\r\n"
                             "1,电机过热,30天,2小时,30天,30天,2,2T,V\r\n"));
    EXPECT_EQ(cycleResultCsv(rows, CsvByteOrderMark::Omit), bytes.mid(3));
    EXPECT_EQ(cycleResultCsv({}, CsvByteOrderMark::Omit).count('\n'), 1); // headings only
}

TEST(ResultCsv, QuotingAndFormulaGuard)
{
    const struct {
        const char *cell;
        const char *written;
    } cases[] = {
        {"轴承磨损", "轴承磨损"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=1+2", "'=1+2"},
        {"+1", "'+1"},
        {"-1T", "'-1T"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(csvCell(QString::fromUtf8(c.cell)), QString::fromUtf8(c.written)) << c.cell;
}

TEST(ResultCsv, ReportsAFullDevice)
{
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(writeCycleResultCsv(readOnly, {}));
}
