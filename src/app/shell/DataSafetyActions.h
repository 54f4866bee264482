#pragma once

#include "db/StartupChecks.h"

#include <QObject>
#include <QString>

class QMdiArea;
class QMainWindow;
class QThread;

namespace quorin::ui {

// The menu commands that keep the data safe: 设备信息 → 数据备份… / 数据恢复…, 故障记录 →
// 导入故障记录…, and the checks and automatic backup at start-up. The work itself lives in the data
// and entry libraries; this only asks the user and shows the outcome.
class DataSafetyActions : public QObject {
    Q_OBJECT
public:
    // Adds the commands to the window's menus 设备信息 (mnu_sb) and 故障记录 (mnu_1).
    DataSafetyActions(QMainWindow *window, QMdiArea *area);
    ~DataSafetyActions() override;

    void backUp();
    // Restores from a file the user picks.
    void restore();
    // Restores from a known file: checks it, asks, closes every window, replaces the data.
    bool restoreFrom(const QString &path, bool ask);
    void importLog();

    // Runs the start-up checks and today's automatic backup on a thread of their own; the outcome
    // is shown when they are done. The window does not wait for them.
    void startStartupChecks();
    // Waits for the start-up checks (tests; the window's end).
    void waitForStartupChecks();
    // Shows what the start-up checks found.
    void showStartupReport(const db::StartupReport &report);

private:
    QMainWindow *m_window;
    QMdiArea *m_area;
    QThread *m_startupThread = nullptr;
};

} // namespace quorin::ui
