/*
 * Defines the program's menu table and checks any menu table for faults. programMenus builds its
 * list once into a function-local static. Each menu holds a caption, an object name, its commands
 * and an access key, and each command may name a catalog window to open. menuFaults checks that
 * names are unique across menus and commands, that each named window exists in the catalog, and
 * that every wired action name is offered by some command.
 */
#include "app/shell/MenuTable.h"

#include "analysis/ui/AnalysisWindow.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/WindowCatalog.h"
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

#include <QSet>

namespace quorin::ui {

namespace {
// A null window leaves the command without a window, so it does nothing unless a handler is wired
// to it by name.
MenuCommand command(const char *caption, const char *name, const char *window = nullptr)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(name), window ? QString::fromUtf8(window) : QString()};
}
// An empty caption is what buildMenus turns into a separator.
MenuCommand separator(const char *name)
{
    return {QString(), QString::fromUtf8(name), QString()};
}
} // namespace

const QList<Menu> &programMenus()
{
    // The two commands with no window, the inspection report and help, get their handlers from
    // MainWindow by name.
    static const QList<Menu> menus = {
        {QStringLiteral("设备信息"), QStringLiteral("mnu_sb"),
         {command("添加设备", "mnu_add", EquipmentWindow::kWindowName),
          command("删除设备", "mnu_delsb", EquipmentDeletionWindow::kWindowName), separator("hs"),
          command("回收站", "mnu_hsz", RecycleBinWindow::kWindowName),
          command("操作日志", "mnu_czrz", AuditLogWindow::kWindowName)},
         'S'},
        {QStringLiteral("故障记录"), QStringLiteral("mnu_1"),
         {command("添加故障记录", "mnu_addjl", FaultEntryWindow::kWindowName),
          command("删除故障记录", "mnu_deljl", FaultRecordDeletionWindow::kWindowName), separator("cl"),
          command("删除故障类型", "mnu_gzedit", FaultTypeDeletionWindow::kWindowName)},
         'J'},
        {QStringLiteral("故障统计"), QStringLiteral("mnu_tj0"), {command("故障统计", "mnu_tj", StatisticsWindow::kWindowName)}, 'T'},
        {QStringLiteral("故障分析"), QStringLiteral("mnu_fx"),
         {command("点检周期预测", "mnu_yuce", AnalysisWindow::kWindowName),
          command("可靠性分析", "mnu_kkx", ReliabilityWindow::kWindowName), command("点检项目报表", kInspectionReportAction),
          command("维修作业登记", "mnu_zydj", WorkRecordWindow::kWindowName),
          command("点检提示", "mnu_djts", InspectionWindow::kWindowName)},
         'F'},
        {QStringLiteral("帮助"), QStringLiteral("mnu_hlp"),
         {command("使用帮助", kHelpAction), command("关于", "mnu_about", AboutWindow::kWindowName)},
         'H'},
    };
    return menus;
}

QStringList wiredActionNames()
{
    return {QString::fromUtf8(kHelpAction), QString::fromUtf8(kInspectionReportAction)};
}

QStringList menuFaults(const QList<Menu> &menus)
{
    QStringList faults;
    QSet<QString> names;
    // Each further use of a name adds a fault, so a name used three times gives two.
    const auto useName = [&](const QString &name) {
        if (names.contains(name))
            faults << QStringLiteral("the name %1 is used twice").arg(name);
        names.insert(name);
    };
    for (const Menu &menu : menus) {
        useName(menu.name);
        for (const MenuCommand &command : menu.commands) {
            useName(command.name);
            // A window name the catalog cannot find is reported instead of being opened later.
            if (!command.window.isEmpty() && !findChildWindow(command.window))
                faults << QStringLiteral("%1 opens %2, which is no window").arg(command.name, command.window);
        }
    }
    // A wired action that no command offers would never receive its handler.
    for (const QString &wired : wiredActionNames()) {
        if (!names.contains(wired))
            faults << QStringLiteral("no menu offers the action %1").arg(wired);
    }
    return faults;
}

} // namespace quorin::ui
