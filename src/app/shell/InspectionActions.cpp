/*
 * Searches for due inspections off the window's thread, for the report command and for the
 * start-up prompt. Both paths read the remembered parameters and the data file's location on the
 * calling thread and copy them into runInBackground's work. They then act on the DueResult in its
 * completion callback on the window's side. The report shows progress text while it searches and
 * always clears it. The start-up path stays silent on errors and only reports whether it opened
 * the window.
 */
#include "app/shell/InspectionActions.h"

#include "app/shell/MainWindow.h"
#include "app/shell/ShowChildForm.h"
#include "db/DataStore.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionReport.h"
#include "inspection/InspectionSettings.h"
#include "inspection/ui/InspectionWindow.h"
#include "reports/ui/ReportPreview.h"
#include "db/TextHelpers.h"
#include "widgets/BackgroundTask.h"
#include "widgets/Dialogs.h"
#include "widgets/ProgressPanel.h"

namespace quorin::ui {

void showInspectionReport(QWidget *parent, const QDate &today, std::function<void()> shown)
{
    const inspection::DueParameters parameters = inspection::rememberedParameters(today);
    const QString location = db::applicationDataFile();
    // Set before the search starts; the callback clears it whatever the result.
    ProgressPanel::instance().setText(progressText());
    runInBackground(
        parent, [location, parameters] { return inspection::findDueInspectionsAt(location, parameters); },
        [parent, parameters, shown = std::move(shown)](const inspection::DueResult &result) {
            ProgressPanel::instance().setText(QString());
            // A failed search or an empty list gets a message and no preview; shown is still told
            // in every branch.
            if (!result.ok)
                dialogs().message(parent, result.message);
            else if (result.rows.isEmpty())
                dialogs().message(parent, inspection::kNothingDueMessage);
            if (result.ok && !result.rows.isEmpty()) {
                const inspection::InspectionReport report = inspection::makeInspectionReport(result.rows, parameters);
                // shown is told before the preview opens, not after it.
                if (shown)
                    shown();
                reports::showReportPreview(report.layout, report.data, parent);
                return;
            }
            if (shown)
                shown();
        });
}

void openDueInspectionsAtStart(MainWindow &window, const QDate &today, std::function<void(bool opened)> done)
{
    // Wraps done so an empty function is never called.
    const auto tell = [done](bool opened) {
        if (done)
            done(opened);
    };
    // When switched off, nothing is searched and done hears false.
    if (!inspection::openAtStart()) {
        tell(false);
        return;
    }
    const QString location = db::applicationDataFile();
    const inspection::DueParameters parameters = inspection::rememberedParameters(today);
    runInBackground(
        &window,
        [location, parameters] {
            yieldToTheWindow();
            return inspection::findDueInspectionsAt(location, parameters);
        },
        [&window, today, tell](const inspection::DueResult &result) {
            // A file that cannot be read says so when a window first uses it; the start stays quiet.
            if (!result.ok || !result.needsAttention()) {
                tell(false);
                return;
            }
            // The window plans from the same day and shows what the check found, without reading it again.
            tell(ShowChildForm(window.clientArea(), new InspectionWindow(today, result), window.geometryInTwips()) != nullptr);
        });
}

} // namespace quorin::ui
