/*
 * Exercises the Grid widget and the CellStyle helpers through their public calls: headings built
 * from a format string, cell editing, row sorting and striping, binding to a record set or a
 * lazily read query, and painting under a dark palette. Each test builds its own Grid, and row 0
 * holds the headings throughout, so data rows start at 1. The query test fills a TestDatabase
 * fixture with 700 records and expects every cell setter to leave those rows untouched while the
 * grid stays lazy.
 */
#include "widgets/Grid.h"
#include "widgets/CellStyle.h"

#include "db/SqlExecutor.h"

#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QImage>

#include <functional>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::ui;

TEST(Grid, FormatStringHeadingsAndWidths)
{
    Grid grid;
    // Pipes separate the headings, so three headings give three columns and one heading row, with
    // each column sized to fit its heading.
    grid.setFormatString(QStringLiteral("月份|累计故障时间|累计故障次数"));
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("累计故障时间"));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.columnWidth(c), grid.headingWidth(grid.text(0, c))) << c;
    EXPECT_LT(grid.columnWidth(0), grid.columnWidth(1));
    // Blanks inside a heading widen its column.
    grid.setFormatString(QStringLiteral(" 序 号 |设 备 编 号|  设    备    名    称      "));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("  设    备    名    称      "));
    EXPECT_GT(grid.columnWidth(2), grid.headingWidth(QStringLiteral("设备名称")));
    // Twips pass through pixels and back, so the test allows 15 twips of slack rather than an
    // exact match.
    grid.setColumnWidthTwips(0, 1500);
    EXPECT_NEAR(grid.columnWidthTwips(0), 1500, 15);
}

TEST(Grid, CellsRowsSortAndStripes)
{
    Grid grid;
    grid.setCols(2);
    grid.setRows(6);
    // The keys mix bare numbers, numbers with a suffix and a plain word, so the sort has to
    // compare leading figures as numbers rather than as text.
    const char *keys[] = {"10天", "9", "abc", "9天", "2"};
    for (int r = 1; r <= 5; ++r) {
        grid.setText(r, 0, QString::fromUtf8(keys[r - 1]));
        grid.setText(r, 1, QString::number(r));
    }
    // Only rows 1 to 5 are sorted, by column 0, and column 1 records each row's starting position
    // so the result shows which rows moved.
    grid.sortRows(1, 5, 0, Qt::AscendingOrder);
    QStringList order;
    for (int r = 1; r <= 5; ++r)
        order << grid.text(r, 0) + u'/' + grid.text(r, 1);
    // The cell order of the result table too: 9天 before 10天; equal numbers keep their order.
    EXPECT_EQ(order, (QStringList{"2/5", "9/2", "9天/4", "10天/1", "abc/3"}));
    // Descending order puts "abc" first, so text that holds no figure sorts above every figure in
    // this direction.
    grid.sortRows(1, 5, 0, Qt::DescendingOrder);
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("abc"));
    EXPECT_EQ(grid.text(2, 0) + grid.text(2, 1), QStringLiteral("10天1"));
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("2"));

    grid.insertRow(1, {QStringLiteral("new"), QStringLiteral("0")});
    EXPECT_EQ(grid.rows(), 7);
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("new"));

    EXPECT_FALSE(grid.cellBackground(1, 0).isValid());
    grid.setStriped(true);
    // The expected stripe is green on row 1, white on row 2 and green again on row 3.
    EXPECT_EQ(grid.cellBackground(1, 1), QColor(128, 255, 128));
    EXPECT_EQ(grid.cellBackground(2, 1), QColor(Qt::white));
    EXPECT_EQ(grid.cellBackground(3, 0), QColor(128, 255, 128));
    grid.setFixedFirstColumn(true);
    // Once the first column is fixed, column 0 no longer shows the stripe colour.
    EXPECT_NE(grid.cellBackground(3, 0), QColor(128, 255, 128));

    grid.setRows(1);
    EXPECT_EQ(grid.rows(), 1);
    grid.clearCells();
    EXPECT_TRUE(grid.text(0, 0).isEmpty());
}

TEST(Grid, RecordSetAndLazyQuery)
{
    test::TestDatabase fixture;
    // i % 300 repeats dates and i % 7 repeats codes; the last value is i / 10, so row 15 holds
    // 1.5, as checked below.
    for (int i = 1; i <= 700; ++i)
        fixture.addRecord(QDate(2024, 1, 1).addDays(i % 300), QStringLiteral("A%1").arg(i % 7), QStringLiteral("电机过热"), i / 10.0);

    Grid grid;
    QString message;
    // The table is queried with no rows, so binding it gives the heading row only.
    auto empty = db::ExecuteSql(QStringLiteral("select * from 设备信息表"), {}, message);
    grid.bindRecordSet(*empty.records);
    EXPECT_EQ(grid.rows(), 1); // heading row only
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("设备编号"));

    ASSERT_TRUE(grid.bindQuery(QStringLiteral("select * from 故障登记表"), {}, message, fixture.database()));
    EXPECT_TRUE(grid.isLazy());
    // On success the message carries the row count, which is 700 here.
    EXPECT_EQ(message, QStringLiteral("700"));
    EXPECT_EQ(grid.rows(), 701);
    EXPECT_EQ(grid.text(0, 5), QStringLiteral("故障时间"));
    EXPECT_EQ(grid.text(700, 0), QStringLiteral("700"));
    EXPECT_EQ(grid.text(15, 5), QStringLiteral("1.5"));
    // The format string names only two columns, so only the first two headings change and column 2
    // keeps its field name.
    grid.setFormatString(QStringLiteral("序号|日期"));
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("日期"));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("班次"));
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // A cell setter on the query's rows changes nothing; it never swaps the rows for empty cells.
    const struct {
        const char *setter;
        std::function<void(Grid &)> call;
    } setters[] = {
        {"setText", [](Grid &g) { g.setText(1, 0, QStringLiteral("x")); }},
        {"setRows", [](Grid &g) { g.setRows(3); }},
        {"setCols", [](Grid &g) { g.setCols(2); }},
        {"insertRow", [](Grid &g) { g.insertRow(1, {QStringLiteral("x")}); }},
        {"clearCells", [](Grid &g) { g.clearCells(); }},
        {"sortRows", [](Grid &g) { g.sortRows(1, 700, 0, Qt::DescendingOrder); }},
    };
    // The setters run in turn on the same grid, so each pass also shows that the earlier calls
    // left it unchanged.
    for (const auto &s : setters) {
        SCOPED_TRACE(s.setter);
        s.call(grid);
        EXPECT_TRUE(grid.isLazy());
        EXPECT_EQ(grid.rows(), 701);
        EXPECT_EQ(grid.cols(), 7);
        EXPECT_EQ(grid.text(1, 0), QStringLiteral("1"));
        EXPECT_EQ(grid.text(700, 0), QStringLiteral("700"));
    }

    // The current cell and selection end can still be set while the grid is lazy.
    grid.setCurrentCell(5, 0);
    grid.setSelectionEnd(9, 6);
    EXPECT_EQ(grid.currentRowNumber(), 5);
    EXPECT_EQ(grid.selectionEndRow(), 9);

    // An unknown column makes the query fail; the grid drops back to its heading row and the
    // message starts with the error prefix.
    EXPECT_FALSE(grid.bindQuery(QStringLiteral("select nothing from 故障登记表"), {}, message, fixture.database()));
    EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: ")));
    EXPECT_EQ(grid.rows(), 1);
}

TEST(CellStyle, TextReadsOnEveryFixedColourAndFiguresAreRecognised)
{
    const struct {
        QColor background;
        QColor text;
    } colours[] = {{QColor(128, 255, 128), Qt::black}, {Qt::white, Qt::black}, {QColor(128, 255, 255), Qt::black},
                   {QColor(255, 160, 160), Qt::black}, {QColor(160, 0, 0), Qt::white}, {QColor(40, 40, 40), Qt::white}};
    for (const auto &c : colours)
        EXPECT_EQ(readableTextOn(c.background), c.text) << c.background.name().toStdString();
    const struct {
        const char *text;
        bool figure;
    } cells[] = {{"37.5", true}, {"-3", true}, {"9天", true}, {"3小时", true}, {"41次", true}, {"2T", true},
                 {"12%", true},  {"2024-01-01", false}, {"A01", false}, {"轴承磨损", false}, {"", false}, {"1.2.3", false}};
    for (const auto &c : cells)
        EXPECT_EQ(isFigureText(QString::fromUtf8(c.text)), c.figure) << c.text;
}

// Under a dark theme (light text) a striped row still shows dark text, and figures stand at the right.
TEST(Grid, StripedRowsReadInADarkThemeAndFiguresAlignRight)
{
    Grid grid;
    // Light text on a dark base means any dark pixel in the row must come from the text colour
    // chosen for the stripe.
    QPalette dark = grid.palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    grid.setPalette(dark);
    grid.setFormatString(QStringLiteral("名称|数量"));
    grid.setRows(2);
    grid.setText(1, 0, QStringLiteral("W"));
    grid.setText(1, 1, QStringLiteral("8"));
    grid.setColumnWidth(0, 120);
    grid.setColumnWidth(1, 120);
    grid.setStriped(true);
    grid.resize(320, 120);
    grid.show();
    // The viewport is grabbed after show, so the image holds the painted cells.
    const QImage image = grid.viewport()->grab().toImage();
    const int rowTop = grid.rowViewportPosition(0);
    const int rowHeight = grid.rowHeight(0);
    // The lambda counts pixels with a gray level below 90 across the row's height, leaving out its
    // top and bottom pixel lines.
    const auto darkPixels = [&](int left, int right) {
        int count = 0;
        for (int y = rowTop + 1; y < rowTop + rowHeight - 1; ++y)
            for (int x = left; x < right; ++x)
                count += qGray(image.pixel(x, y)) < 90;
        return count;
    };
    EXPECT_GT(darkPixels(2, 115), 0) << "the name reads on its green stripe";
    const int numberLeft = grid.columnViewportPosition(1);
    // Each column is 120 pixels wide, so no dark pixel in the left part of column 1 and some in
    // its right part means the figure is drawn at the right.
    EXPECT_EQ(darkPixels(numberLeft + 2, numberLeft + 60), 0) << "a figure keeps to the right of its cell";
    EXPECT_GT(darkPixels(numberLeft + 60, numberLeft + 115), 0);
}
