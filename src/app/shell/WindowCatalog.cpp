/*
 * Holds the one table of child windows. Each entry has a key taken from the window class's
 * kWindowName, a factory that makes a new instance, and a placement with optional twip sizes.
 * findChildWindow scans the table in order for a key. createChildWindow makes the window for a
 * key, or a PendingWindow named by the key when the table has none, so a caller always gets a
 * widget.
 */
#include "app/shell/WindowCatalog.h"

#include "analysis/ui/AnalysisWindow.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/PendingWindow.h"
#include "entry/ui/FaultEntryWindow.h"
#include "inspection/ui/InspectionWindow.h"
#include "inspection/ui/WorkRecordWindow.h"
#include "masterdata/ui/AuditLogWindow.h"
#include "masterdata/ui/EquipmentDeletionWindow.h"
#include "masterdata/ui/EquipmentWindow.h"
#include "masterdata/ui/FaultRecordDeletionWindow.h"
#include "masterdata/ui/FaultTypeDeletionWindow.h"
#include "masterdata/ui/RecycleBinWindow.h"
#include "reliability/ui/ReliabilityWindow.h"
#include "statistics/ui/StatisticsWindow.h"

namespace quorin::ui {

namespace {
// A window class's entry: the key is the name the class gives its windows.
template <typename Window>
ChildWindowEntry entry(Placement placement = Placement::BelowMainWindowTop, int heightTwips = 0, int widthTwips = 0)
{
    // The factory captures nothing, and each call returns a new window with no parent. kWindowName
    // is read as UTF-8.
    return {QString::fromUtf8(Window::kWindowName), [] { return new Window; }, placement, heightTwips, widthTwips};
}
} // namespace

const QList<ChildWindowEntry> &childWindows()
{
    // The table is built once on the first call and lives for the rest of the program, so the
    // pointers that findChildWindow returns stay valid.
    static const QList<ChildWindowEntry> table = {
        entry<EquipmentWindow>(),
        entry<EquipmentDeletionWindow>(),
        entry<RecycleBinWindow>(),
        entry<AuditLogWindow>(),
        entry<FaultEntryWindow>(),
        entry<FaultRecordDeletionWindow>(Placement::FixedSize, 7665, 8865),
        entry<FaultTypeDeletionWindow>(Placement::FixedSize, 7620, 7890),
        entry<StatisticsWindow>(Placement::FillClientArea),
        entry<AnalysisWindow>(Placement::Maximized),
        entry<ReliabilityWindow>(Placement::Maximized),
        entry<InspectionWindow>(),
        entry<WorkRecordWindow>(),
        entry<AboutWindow>(),
    };
    return table;
}

const ChildWindowEntry *findChildWindow(const QString &key)
{
    for (const ChildWindowEntry &window : childWindows()) {
        // If two entries share a key, the earlier one wins.
        if (window.key == key)
            return &window;
    }
    return nullptr;
}

QWidget *createChildWindow(const QString &key)
{
    if (const ChildWindowEntry *window = findChildWindow(key))
        return window->make();
    // The placeholder carries the key as its objectName, so it is placed and remembered under that
    // name.
    return new PendingWindow(key);
}

} // namespace quorin::ui
