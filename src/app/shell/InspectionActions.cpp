#include "app/shell/InspectionActions.h"

#include "app/shell/MainWindow.h"
#include "app/shell/ShowChildForm.h"
#include "db/DataStore.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionReport.h"
#include "inspection/InspectionSettings.h"
#include "inspection/ui/InspectionWindow.h"
#include "reports/ui/ReportPreview.h"
#include "widgets/Dialogs.h"

namespace quorin::ui {

void showInspectionReport(QWidget *parent, const QDate &today)
{
    const inspection::DueParameters parameters = inspection::rememberedParameters(today);
    const inspection::DueResult result = inspection::findDueInspections(db::applicationDatabase(), parameters);
    if (!result.ok) {
        dialogs().message(parent, result.message);
        return;
    }
    if (result.rows.isEmpty()) {
        dialogs().message(parent, inspection::kNothingDueMessage);
        return;
    }
    const inspection::InspectionReport report = inspection::makeInspectionReport(result.rows, parameters);
    reports::showReportPreview(report.layout, report.data, parent);
}

bool openDueInspectionsAtStart(MainWindow &window, const QDate &today)
{
    if (!inspection::openAtStart())
        return false;
    const inspection::DueResult result =
        inspection::findDueInspections(db::applicationDatabase(), inspection::rememberedParameters(today));
    // A file that cannot be read says so when a window first uses it; the start stays quiet.
    if (!result.ok || !result.needsAttention())
        return false;
    // The window plans from the same day and shows what the check found, without reading it again.
    return ShowChildForm(window.clientArea(), new InspectionWindow(today, result), window.geometryInTwips()) != nullptr;
}

} // namespace quorin::ui
