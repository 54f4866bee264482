#pragma once

#include "app/shell/ChildPlacement.h"
#include "app/shell/MenuTable.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QTimer;

namespace quorin::ui {

class DataSafetyActions;

// The weekday text of a date: "星期日" … "星期六".
QString weekdayText(const QDate &date);

// MDIForm1: the menu, the status bar and the client area that holds one child window at a time.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The same with other menus (the program's are programMenus()).
    explicit MainWindow(const QList<Menu> &menus, QWidget *parent = nullptr);

    // What the start-up check found wrong in the menus and windows; empty when all holds.
    const QStringList &shellFaults() const { return m_shellFaults; }

    QMdiArea *clientArea() const { return m_area; }
    // Opens a child window by its name through ShowChildForm.
    QWidget *openChildWindow(const QString &name);
    // Backup, restore, import and the start-up checks.
    DataSafetyActions *dataSafety() const { return m_dataSafety; }
    // The status bar's three panels: 1 date, 2 start-up weekday, 3 progress.
    QString panelText(int panel) const;
    // The main window's position and outer size, in twips.
    TwipRect geometryInTwips() const;
    // Brings the date panel up to date and schedules the next update at midnight.
    void refreshDatePanel();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus(const QList<Menu> &menus);
    void buildStatusBar();
    void addExitCommand();

    QMdiArea *m_area = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_weekdayPanel = nullptr;
    QLabel *m_progressPanel = nullptr;
    QTimer *m_midnight = nullptr;
    DataSafetyActions *m_dataSafety = nullptr;
    QHash<QString, QAction *> m_actions; // by objectName
    QStringList m_shellFaults;
};

} // namespace quorin::ui
