/*
 * Helpers for exporting a grid to CSV: a suggested save path, a message with the outcome, and a
 * context-menu action on the grid that runs the export.
 */
#include "widgets/ExportFile.h"

#include "db/TextHelpers.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QStandardPaths>

namespace quorin::ui {

QString askExportPath(QWidget *parent, const QString &what)
{
    // For example, what "ranking" suggests ranking_<today as dateText writes it>.csv in the user's
    // documents folder.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("%1_%2.csv").arg(what, dateText(QDate::currentDate())));
    return dialogs().saveFileName(parent, kExportCaption, suggested, QStringLiteral("CSV 文件 (*.csv)"));
}

void reportExport(QWidget *parent, bool written, const QString &path, const QString &error)
{
    // Native separators, so a path on Windows shows with backslashes.
    dialogs().message(parent, written ? QStringLiteral("已输出至：%1").arg(QDir::toNativeSeparators(path)) : error);
}

QAction *addExportAction(Grid &grid, std::function<void()> run)
{
    auto *action = new QAction(kExportCaption, &grid);
    action->setObjectName(grid.objectName() + QStringLiteral("_excel"));
    // With ActionsContextMenu, the grid's right-click menu lists its actions. The grid is the
    // receiver, so run stops being called once the grid is destroyed.
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid.addAction(action);
    QObject::connect(action, &QAction::triggered, &grid, std::move(run));
    return action;
}

} // namespace quorin::ui
