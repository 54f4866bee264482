#pragma once

#include "db/RecordSet.h"
#include "reports/ReportLayout.h"

class QPrintPreviewDialog;
class QWidget;

namespace quorin::reports {

// A print preview of the report, captioned with the layout's preview caption, with the dialog's own
// zoom, page navigation and print button (printer choice, print to a PDF file). The report starts
// (width refit) for the printer it is drawn on; layout and data are copied into the dialog.
// The dialog deletes itself when closed.
QPrintPreviewDialog *createReportPreview(const ReportLayout &layout, const db::RecordSet &data,
                                         QWidget *parent = nullptr);

// Shows the preview modally and returns when the user closes it.
void showReportPreview(const ReportLayout &layout, const db::RecordSet &data, QWidget *parent = nullptr);

} // namespace quorin::reports
