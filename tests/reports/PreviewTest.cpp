#include "reports/CycleReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"
#include "reports/ui/ReportPreview.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::reports;

TEST(Preview, CaptionAndPagesOfTheCycleReport)
{
    QList<QStringList> rows;
    for (int i = 1; i <= 100; ++i)
        rows.append({QString::number(i), QStringLiteral("故障%1").arg(i), "10", "1.5", "3", "20", "5", "0.71", "失控"});
    const CyclePrintJob job = prepareCycleReport(rows, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"),
                                                 QDate(2006, 3, 1), QDate(2006, 3, 31));
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);

    QPointer<QPrintPreviewDialog> dialog = createReportPreview(job.layout, job.data);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("故障周期统计"));
    auto *view = dialog->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(view, nullptr);
    view->updatePreview();

    // As many preview pages as the engine lays out on the preview printer's paper.
    const PageGeometry paper = pageGeometryOf(dialog->printer());
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(paper, PageGeometry::a4());
    }
    ReportLayout started = job.layout;
    initializeReport(started, paper.width);
    const int expected = layOutReport(started, job.data, paper).pageCount();
    EXPECT_GT(expected, 1);
    EXPECT_EQ(view->pageCount(), expected);
    view->setCurrentPage(expected);
    EXPECT_EQ(view->currentPage(), expected);

    dialog->close();
    delete dialog.data();
}

TEST(Preview, StatisticsReportCaption)
{
    QPrintPreviewDialog *dialog = createReportPreview(makeEquipmentRankingReport(), db::RecordSet());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设备单机台故障排名报表"));
    delete dialog;
}
