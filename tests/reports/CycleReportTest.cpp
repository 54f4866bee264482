/*
 * Checks prepareCycleReport, which turns the cycle window's result rows, three box texts and a
 * period into a CyclePrintJob whose outcome is NoData (with a message), Nothing (silent, no layout
 * sections) or Report. A Report carries the rows re-laid as a record set under the report's own
 * field names and a layout named arp_故障周期 whose captions are filled in. Several tests then feed
 * job.layout and job.data to layOutReport on an A4 page and look up placed items by name and row,
 * so both the data binding and the printed text are checked.
 */
#include "ReportTestSupport.h"

#include "reports/CycleReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::reports;
using namespace quorin::reports::test;

namespace {
// A March 2006 period; the vardate caption shows it as "2006-03-01 至 2006-03-31".
const QDate kStart(2006, 3, 1);
const QDate kEnd(2006, 3, 31);

// The three box texts are passed in the order the varws caption shows them: frequency 2, interval
// 3, preventive cycle 14.
CyclePrintJob prepare(const QList<QStringList> &rows)
{
    return prepareCycleReport(cycleRecords(rows), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"), kStart, kEnd);
}
} // namespace

TEST(CyclePrint, NoDataRowSaysSo)
{
    const CyclePrintJob job = prepare({});
    EXPECT_EQ(job.outcome, CyclePrintOutcome::NoData);
    EXPECT_EQ(job.message, QStringLiteral("统计结果无输出，请重试！"));
    EXPECT_TRUE(job.data.isEmpty());
}

// A first ID that is empty, zero, negative or not a number gives Nothing rather than NoData: no
// message and no layout, unlike an empty row list.
TEST(CyclePrint, FirstIdNotPositiveDoesNothing)
{
    const QList<QStringList> cases[] = {
        {QStringList(9, QString())},               // the empty row of a window that has not run
        {{QStringLiteral("0"), QStringLiteral("主轴异响")}},
        {{QStringLiteral("-1"), QStringLiteral("主轴异响")}},
        {{QStringLiteral("abc"), QStringLiteral("主轴异响")}},
    };
    for (const QList<QStringList> &rows : cases) {
        // Names the first ID in any failure, since all four cases otherwise share the same
        // expectations.
        SCOPED_TRACE("first ID \"" + rows.first().first().toStdString() + "\"");
        const CyclePrintJob job = prepare(rows);
        EXPECT_EQ(job.outcome, CyclePrintOutcome::Nothing);
        EXPECT_TRUE(job.message.isEmpty());
        EXPECT_TRUE(job.layout.sections.isEmpty());
    }
}

TEST(CyclePrint, ReportKeepsTableOrderAndFillsLabels)
{
    // Sorted by mean stoppage time descending: IDs out of order, each kept with its row.
    const QList<QStringList> rows = {
        {"3", "液压系统泄漏", "12.5", "4.25", "3", "30", "6", "0.89", "失控"},
        {"1", "主轴异响", "20", "2.5", "8", "41", "4", "1.43", "受控"},
        {"2", "冷却泵不上水", "15", "1.75", "5", "22", "5", "1.07", "受控"},
    };
    const CyclePrintJob job = prepare(rows);
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);
    EXPECT_EQ(job.data.columnNames(), QStringList({"ID", "gzlx", "pjgzzq", "pjtjsj", "mingzzq", "maxgzzq", "tjybsl", "lbgx", "sk"}));
    ASSERT_EQ(job.data.recordCount(), 3);
    for (int r = 0; r < 3; ++r) {
        // The ID column becomes a LongLong even though each row hands it in as text, while text(r,
        // c) still returns the cell exactly as given.
        EXPECT_EQ(job.data.value(r, 0).typeId(), QMetaType::LongLong) << "ID is a number";
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(job.data.text(r, c), rows[r][c]) << r << "," << c;
    }
    const ReportLayout &layout = job.layout;
    EXPECT_EQ(layout.name, QStringLiteral("arp_故障周期"));
    // Each box text is placed into the caption between fixed words, so "2", "3", "14" yield
    // "频次>=2次  间隔>=3天  预防维修周期=14天".
    EXPECT_EQ(layout.control(QStringLiteral("varws"))->caption, QStringLiteral("频次>=2次  间隔>=3天  预防维修周期=14天"));
    EXPECT_EQ(layout.control(QStringLiteral("vardate"))->caption, QStringLiteral("2006-03-01 至 2006-03-31"));
    EXPECT_EQ(layout.control(QStringLiteral("vartotalcs"))->caption, QStringLiteral("共 3 种故障类型"));
    const QStringList boxes = {"txt_xh", "txt_gzlx", "txt_pjgzsj", "txt_pjtjsj", "txt_mingzzq",
                               "txt_maxgzzq", "txt_tjybsl", "txt_blgx", "txt_sfsk"};
    const QStringList fields = cycleReportFields();
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(layout.control(boxes[i])->field, fields[i]) << boxes[i].toStdString();

    // Laid out, the rows print in the table's order on every page's footer count.
    const LaidOutReport report = layOutReport(layout, job.data, PageGeometry::a4());
    // Three rows fit one A4 page; itemNamed's last argument is the row index, so row 0 printing ID
    // "3" proves the table's order is kept rather than re-sorted by ID.
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("txt_xh"), 0)->text, QStringLiteral("3"));
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("txt_gzlx"), 1)->text, QStringLiteral("主轴异响"));
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("txt_sfsk"), 2)->text, QStringLiteral("受控"));
}

TEST(CyclePrint, BoxTextsAreUsedAsTheyStand)
{
    // The texts go in untrimmed and unparsed: the leading space, the "3.0" and the typed 天 all
    // reach the caption, giving 14天天.
    const CyclePrintJob job = prepareCycleReport(cycleRecords(cycleRows(1)), QStringLiteral(" 2"), QStringLiteral("3.0"),
                                                 QStringLiteral("14天"), kStart, kEnd);
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);
    EXPECT_EQ(job.layout.control(QStringLiteral("varws"))->caption,
              QStringLiteral("频次>= 2次  间隔>=3.0天  预防维修周期=14天天"));

    // A "%p" typed into a box is text, not a page number; the footer's own "%p" still is one.
    const CyclePrintJob typed = prepareCycleReport(cycleRecords(cycleRows(1)), QStringLiteral("%p"), QStringLiteral("3"),
                                                   QStringLiteral("%P"), kStart, kEnd);
    ASSERT_EQ(typed.outcome, CyclePrintOutcome::Report);
    const LaidOutReport report = layOutReport(typed.layout, typed.data, PageGeometry::a4());
    QStringList texts;
    for (const PlacedItem &item : report.pages.first().items)
        texts << item.text;
    // The typed "%p" and "%P" survive in the caption, so page-number substitution touches only the
    // footer labels.
    EXPECT_TRUE(texts.contains(QStringLiteral("频次>=%p次  间隔>=3天  预防维修周期=%P天"))) << texts.join(u'|').toStdString();
    // The footer's "%p" and "%P" labels became the numbers (the row's ID "1" is no proof of that).
    const ReportPage &page = report.pages.first();
    // Label11 is a footer label; with one page its "%p" and "%P" both become 1.
    EXPECT_EQ(pageNumberText(page, {QStringLiteral("Label11")}), QStringLiteral("第 1 页 / 共 1 页"));
    for (const PlacedItem &item : page.items) {
        if (item.section == SectionKind::PageFooter) {
            // Any footer item still holding a percent sign would mean a placeholder was left
            // unreplaced.
            EXPECT_FALSE(item.text.contains(u'%')) << item.name.toStdString();
        }
    }
}

TEST(CyclePrint, FieldsAreBoundByNameNotPosition)
{
    // The result rows' fields in another order and another letter case, one field missing.
    const db::RecordSet results({"SK", "lbgx", "gzlx", "id", "pjgzzq", "pjtjsj", "mingzzq", "maxgzzq"},
                                {{"X", "0T", "主轴异响", "7", "9天", "3小时", "8天", "10天"}});
    const CyclePrintJob job = prepareCycleReport(results, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"),
                                                 kStart, kEnd);
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);
    const LaidOutReport report = layOutReport(job.layout, job.data, PageGeometry::a4());
    const struct {
        const char *box;
        const char *text;
    } cases[] = {{"txt_xh", "7"},       {"txt_gzlx", "主轴异响"}, {"txt_pjgzsj", "9天"}, {"txt_pjtjsj", "3小时"},
                 {"txt_mingzzq", "8天"}, {"txt_maxgzzq", "10天"},  {"txt_tjybsl", ""},    {"txt_blgx", "0T"},
                 {"txt_sfsk", "X"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        const PlacedItem *item = itemNamed(report.pages[0], QString::fromLatin1(c.box), 0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, QString::fromUtf8(c.text));
    }
    // The ID found by name, "7", is still converted to a LongLong.
    EXPECT_EQ(job.data.value(0, 0).typeId(), QMetaType::LongLong);
}

TEST(CyclePrint, ShortRowsAndLongCellsKeepEveryCharacter)
{
    const QString longCell = QStringLiteral("1234.56789012345");
    // The first row stops after three cells and the second after two; the missing cells read as
    // empty strings.
    const QList<QStringList> rows = {{"1", "主轴异响", longCell}, {"x2", "皮带打滑"}};
    const CyclePrintJob job = prepare(rows);
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);
    EXPECT_EQ(job.data.text(0, 2), longCell);
    EXPECT_EQ(job.data.text(0, 8), QString());
    // An ID that cannot be read as a number keeps its text here, yet the job is still a Report
    // because only the first row's ID decides the outcome.
    EXPECT_EQ(job.data.text(1, 0), QStringLiteral("x2")) << "a non-numeric ID keeps its text rather than print 0";
    const LaidOutReport report = layOutReport(job.layout, job.data, PageGeometry::a4());
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("txt_pjgzsj"), 0)->text, longCell);
    // The count caption counts every row, the non-numeric ID's row included, giving 2.
    EXPECT_EQ(itemNamed(report.pages[0], QStringLiteral("vartotalcs"))->text, QStringLiteral("共 2 种故障类型"));
}
