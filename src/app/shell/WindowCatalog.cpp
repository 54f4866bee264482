#include "app/shell/WindowCatalog.h"

#include "analysis/ui/AnalysisWindow.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/PendingWindow.h"
#include "entry/ui/FaultEntryWindow.h"
#include "inspection/ui/InspectionWindow.h"
#include "masterdata/ui/EquipmentDeletionWindow.h"
#include "masterdata/ui/EquipmentWindow.h"
#include "masterdata/ui/FaultRecordDeletionWindow.h"
#include "masterdata/ui/FaultTypeDeletionWindow.h"
#include "reliability/ui/ReliabilityWindow.h"
#include "statistics/ui/StatisticsWindow.h"

#include <QHash>

namespace quorin::ui {

namespace {
QHash<QString, std::function<QWidget *()>> &makers()
{
    static QHash<QString, std::function<QWidget *()>> table;
    return table;
}
} // namespace

void registerChildWindow(const QString &name, std::function<QWidget *()> maker)
{
    makers().insert(name, std::move(maker));
}

QWidget *createChildWindow(const QString &name)
{
    const auto found = makers().constFind(name);
    if (found != makers().constEnd())
        return found.value()();
    return new PendingWindow(name);
}

void registerProgramWindows()
{
    registerChildWindow(QStringLiteral("frmAbout"), [] { return new AboutWindow; });
    registerChildWindow(QStringLiteral("frmsb"), [] { return new EquipmentWindow; });
    registerChildWindow(QStringLiteral("frmanalogy"), [] { return new AnalysisWindow; });
    registerChildWindow(QStringLiteral("frmreliability"), [] { return new ReliabilityWindow; });
    registerChildWindow(QStringLiteral("frmsbdel"), [] { return new EquipmentDeletionWindow; });
    registerChildWindow(QStringLiteral("frmzddel"), [] { return new FaultTypeDeletionWindow; });
    registerChildWindow(QStringLiteral("frm_deljl"), [] { return new FaultRecordDeletionWindow; });
    registerChildWindow(QStringLiteral("frm故障登记"), [] { return new FaultEntryWindow; });
    registerChildWindow(QStringLiteral("frm故障统计"), [] { return new StatisticsWindow; });
    registerChildWindow(kInspectionWindowName, [] { return new InspectionWindow; });
}

} // namespace quorin::ui
