#include "app/shell/WindowCatalog.h"

#include "app/shell/AboutWindow.h"
#include "app/shell/PendingWindow.h"
#include "masterdata/ui/EquipmentWindow.h"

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
}

} // namespace quorin::ui
