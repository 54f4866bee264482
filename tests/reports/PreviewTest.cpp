/*
 * Opens the preview dialog made by createReportPreview and checks what a user sees. That covers
 * its caption, its page count against the engine's layout on the preview printer's paper, the
 * ruled lines drawn on screen for each page, and that it opens maximised at page width. The cycle
 * tests first run prepareCycleReport and go on only when it yields a report. Each dialog is held
 * in a QPointer, then closed and deleted at the end of its test. The screen tests grab the preview
 * widget's pixels and count long dark horizontal runs with ruledLines.
 */
#include "reports/CycleReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"
#include "reports/ui/ReportPreview.h"

#include "ReportTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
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
    // A hundred rows with identical figures, enough to need several pages.
    for (int i = 1; i <= 100; ++i)
        rows.append({QString::number(i), QStringLiteral("故障%1").arg(i), "10", "1.5", "3", "20", "5", "0.71", "失控"});
    const CyclePrintJob job = prepareCycleReport(quorin::reports::test::cycleRecords(rows), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"),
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
    // A copy is initialised, so job.layout stays as it was handed to the dialog.
    ReportLayout started = job.layout;
    initializeReport(started, paper.width);
    const int expected = layOutReport(started, job.data, paper).pageCount();
    // A single page would make the comparison trivial, so at least two are required.
    EXPECT_GT(expected, 1);
    EXPECT_EQ(view->pageCount(), expected);
    // Moving to the last page shows that the widget accepts the computed count as a real page
    // number.
    view->setCurrentPage(expected);
    EXPECT_EQ(view->currentPage(), expected);

    dialog->close();
    // Deletes through the guarded pointer; afterwards the QPointer reads null.
    delete dialog.data();
}

TEST(Preview, StatisticsReportCaption)
{
    // With an empty record set the caption still comes from the layout.
    QPrintPreviewDialog *dialog = createReportPreview(makeEquipmentRankingReport(), db::RecordSet());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设备单机台故障排名报表"));
    delete dialog;
}

namespace {

// Rows of the image that hold a long dark rule (a third of the width or more).
int ruledLines(const QImage &image)
{
    // lines counts only rows where a rule starts. previous remembers whether the row above already
    // held one, so a rule several pixels thick counts once.
    int lines = 0;
    bool previous = false;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            // A run of pixels darker than gray 200 resets at any lighter pixel, and longest keeps
            // the widest run in the row.
            run = qGray(image.pixel(x, y)) < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // For example, in a 700-px-wide grab a run must exceed 233 px to count.
        const bool rule = longest > image.width() / 3;
        lines += rule && !previous;
        previous = rule;
    }
    return lines;
}

} // namespace

// The preview shows every page as it prints: the ruled lines of page 1 too.
TEST(Preview, EveryPageShowsItsRuledLines)
{
    QList<QStringList> rows;
    for (int i = 1; i <= 80; ++i)
        rows.append({QString::number(i), QStringLiteral("故障%1").arg(i), "10", "1.5", "3", "20", "5", "0.71", "失控"});
    const CyclePrintJob job = prepareCycleReport(quorin::reports::test::cycleRecords(rows), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"),
                                                 QDate(2006, 3, 1), QDate(2006, 3, 31));
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);
    QPointer<QPrintPreviewDialog> dialog = createReportPreview(job.layout, job.data);
    ASSERT_TRUE(dialog);
    // A fixed window size, single-page mode and fitInView make each grab show one whole page at a
    // known scale.
    dialog->resize(700, 1000);
    dialog->show();
    auto *view = dialog->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(view, nullptr);
    view->setViewMode(QPrintPreviewWidget::SinglePageView);
    view->updatePreview();
    ASSERT_GE(view->pageCount(), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        view->setCurrentPage(page);
        view->fitInView();
        // Lets the widget repaint the newly chosen page before it is grabbed.
        QCoreApplication::processEvents();
        const QImage image = view->grab().toImage();
        // Setting KEEP in the environment saves each grab under /tmp for inspection.
        if (qEnvironmentVariableIsSet("KEEP"))
            image.save(QStringLiteral("/tmp/i11-preview-%1.png").arg(page));
        // Every detail band of a full page has its rule under it.
        EXPECT_GT(ruledLines(image), 20);
    }
    dialog->close();
    delete dialog.data();
}

TEST(Preview, OpensMaximisedReadingThePageAtItsWidth)
{
    const CyclePrintJob job = prepareCycleReport(
        quorin::reports::test::cycleRecords({{"1", "故障", "10", "1.5", "3", "20", "5", "0.71", "失控"}}),
        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"), QDate(2006, 3, 1), QDate(2006, 3, 31));
    ASSERT_EQ(job.outcome, CyclePrintOutcome::Report);
    QPointer<QPrintPreviewDialog> dialog = createReportPreview(job.layout, job.data);
    ASSERT_TRUE(dialog);
    dialog->show();
    QCoreApplication::processEvents();
    // processEvents above lets the show request settle so the window state can be read.
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
    auto *view = dialog->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // Finds the dialog's fit-width action by object name. Its checked state must agree with the
    // view's zoom mode so the toolbar shows the zoom in use.
    auto *fitWidth = dialog->findChild<QAction *>(QStringLiteral("fitWidthAction"));
    ASSERT_NE(fitWidth, nullptr);
    EXPECT_TRUE(fitWidth->isChecked());
    dialog->close();
    delete dialog.data();
}
