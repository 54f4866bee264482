#include "reports/ui/ReportPreview.h"

#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace quorin::reports {

QPrintPreviewDialog *createReportPreview(const ReportLayout &layout, const db::RecordSet &data, QWidget *parent)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(layout.title);
    // Without an installed printer Qt picks the locale's paper, which may be Letter; reports use A4.
    if (QPrinterInfo::defaultPrinter().isNull())
        printer->setPageSize(QPageSize(QPageSize::A4));
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(layout.previewCaption);
    // The dialog does not own the printer it was given.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [layout, data](QPrinter *target) {
        const PageGeometry page = pageGeometryOf(target);
        ReportLayout started = layout;
        initializeReport(started, page.width);
        printReport(layOutReport(started, data, page), *target);
    });
    // A page read at its width on the whole screen; through the dialog's own action, so that its
    // tool bar shows the mode.
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    if (auto *fitWidth = dialog->findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    else if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
        view->fitToWidth();
    return dialog;
}

void showReportPreview(const ReportLayout &layout, const db::RecordSet &data, QWidget *parent)
{
    QPrintPreviewDialog *dialog = createReportPreview(layout, data, parent);
    dialog->exec();
}

} // namespace quorin::reports
