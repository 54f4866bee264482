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
    EXPECT_EQ(cycleResultCsv(rows, quorin::CsvForm::Stream), bytes.mid(3));
    EXPECT_EQ(cycleResultCsv({}, quorin::CsvForm::Stream).count('\n'), 1); // headings only
}

TEST(ResultCsv, ReportsAFullDevice)
{
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(writeCycleResultCsv(readOnly, {}));
}
