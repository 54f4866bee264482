// A figure control: placed like any control, drawn by its own function scaled into its rectangle.
#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::reports;

TEST(ReportFigure, PlacedInItsBandAndDrawnInScreenPixels)
{
    ReportLayout layout = makeFaultCycleReport();
    QSizeF asked;
    int calls = 0;
    // 1500 × 3000 twips is 100 × 200 pixels of a 96 dpi screen; the drawing fills its right half red.
    layout.section(SectionKind::ReportFooter)->height = 3200;
    layout.section(SectionKind::ReportFooter)->controls = {
        figure(QStringLiteral("fig"), 1000, 100, 1500, 3000, [&](QPainter &painter, const QSizeF &size) {
            asked = size;
            ++calls;
            painter.fillRect(QRectF(size.width() / 2, 0, size.width() / 2, size.height()), Qt::red);
        })};
    const LaidOutReport report =
        layOutReport(layout, textRecordSet(cycleReportFields(), {{"1", "轴承磨损"}}), PageGeometry::a4());
    const PlacedItem *placed = nullptr;
    for (const ReportPage &page : report.pages) {
        for (const PlacedItem &item : page.items) {
            if (item.name == QStringLiteral("fig"))
                placed = &item;
        }
    }
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->kind, ControlKind::Figure);
    EXPECT_EQ(placed->section, SectionKind::ReportFooter);
    EXPECT_EQ(placed->left, layout.leftMargin + 1000);
    EXPECT_EQ(placed->width, 1500);
    EXPECT_EQ(placed->height, 3000);

    const QImage image = renderPage(report, report.pageCount() - 1, 96);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(asked.width(), 100);
    EXPECT_DOUBLE_EQ(asked.height(), 200);
    // At 96 dpi a twip is 1/15 pixel: the figure spans x 100+left/15 … , y top/15 ….
    const int x0 = placed->left / 15, y0 = placed->top / 15;
    EXPECT_EQ(image.pixelColor(x0 + 75, y0 + 100), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(x0 + 25, y0 + 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(x0 + 75, y0 + 210), QColor(Qt::white));
}
