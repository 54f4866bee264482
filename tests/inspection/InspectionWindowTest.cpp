// 点检提示: the list as the library finds it, its colours, the history, the switch, the start-up,
// and the CLI against the window on one fixture.
#include "DueFixture.h"

#include "app/shell/InspectionActions.h"
#include "app/shell/MainWindow.h"
#include "app/shell/WindowCatalog.h"
#include "db/DataStore.h"
#include "inspection/DueInspections.h"
#include "inspection/InspectionSettings.h"
#include "inspection/ui/InspectionWindow.h"
#include "support/RecordingDialogs.h"
#include "widgets/Grid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Each test writes settings to its own temporary ini file and works on a freshly filled fixture
// database. The installed recording dialogs capture message boxes so tests can read them.
class InspectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any window is built, so windows read and write this file.
        inspection::useSettingsFile(m_settings.filePath(QStringLiteral("quorin.ini")));
        test::addDueFixture(m_database);
    }
    // Passing an empty path returns settings to their default location for the tests that follow.
    void TearDown() override { inspection::useSettingsFile({}); }

    QTemporaryDir m_settings;
    test::TestDatabase m_database;
    test::RecordingDialogs::Installed m_dialogs;
};

// Waits (a minute at most) until the list the window asked for is shown.
bool waitForList(ui::InspectionWindow &window)
{
    // Returns at once when no search is running. Otherwise it spins an event loop until listShown
    // fires or 60 seconds pass, and reports true only if the search finished.
    if (window.isSearching()) {
        QEventLoop loop;
        QObject::connect(&window, &ui::InspectionWindow::listShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !window.isSearching();
}

ui::Grid *listOf(ui::InspectionWindow &window)
{
    // Found by the object name the window publishes as kDueList.
    return window.findChild<ui::Grid *>(QString::fromUtf8(ui::InspectionWindow::kDueList));
}

// The list's rows as the CSV writes them.
QStringList shownLines(ui::InspectionWindow &window)
{
    // Every grid row, header included, with cells joined by plain commas. This matches the CLI's
    // CSV output for the fixture, which holds no commas.
    ui::Grid *grid = listOf(window);
    QStringList lines;
    for (int row = 0; row < grid->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->cols(); ++column)
            cells << grid->text(row, column);
        lines << cells.join(u',');
    }
    return lines;
}

} // namespace

TEST_F(InspectionWindowTest, ListsTheDueRowsWithTheirColours)
{
    ui::InspectionWindow window(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(window));
    EXPECT_EQ(window.objectName(), QStringLiteral("frm点检提示"));
    ui::Grid *grid = listOf(window);
    ASSERT_NE(grid, nullptr);
    const inspection::DueResult expected = inspection::findDueInspections(
        m_database.database(), inspection::defaultDueParameters(test::dueFixtureToday()));
    // The window shows exactly what the library finds with the same default parameters.
    ASSERT_EQ(window.rows(), expected.rows);
    // Grid row 0 is the column header, so the data rows start at 1.
    ASSERT_EQ(grid->rows(), 1 + expected.rows.size());
    EXPECT_EQ(grid->text(0, 1), QStringLiteral("设备名称"));
    for (int row = 1; row < grid->rows(); ++row) {
        // Column 11 is 状态 and column 3 is 位置, following the CSV column order. Only overdue and
        // today rows are coloured.
        const QString status = grid->text(row, 11);
        const QColor colour = grid->cellBackground(row, 3);
        if (status == QStringLiteral("已逾期"))
            EXPECT_EQ(colour, ui::InspectionWindow::kOverdueColour) << row;
        else if (status == QStringLiteral("今日"))
            EXPECT_EQ(colour, ui::InspectionWindow::kTodayColour) << row;
        else
            EXPECT_FALSE(colour.isValid()) << row << status.toStdString();
    }
    // Nothing in the listing should raise a dialog.
    EXPECT_TRUE(m_dialogs->entries.isEmpty());
}

TEST_F(InspectionWindowTest, FiltersAndHorizon)
{
    ui::InspectionWindow window(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(window));
    auto *equipment = window.findChild<QComboBox *>(QString::fromUtf8(ui::InspectionWindow::kEquipmentFilter));
    ASSERT_NE(equipment, nullptr);
    // A filter acts as it changes.
    equipment->setCurrentText(QStringLiteral("E02"));
    ASSERT_TRUE(window.isSearching());
    ASSERT_TRUE(waitForList(window));
    ASSERT_EQ(window.rows().size(), 3);
    for (const inspection::DueRow &row : window.rows())
        EXPECT_EQ(row.equipmentNo, QStringLiteral("E02"));

    // A horizon of 0 keeps today and the overdue only; the choice is remembered.
    window.findChild<QSpinBox *>(QString::fromUtf8(ui::InspectionWindow::kHorizonBox))->setValue(0);
    window.findChild<QPushButton *>(QString::fromUtf8(ui::InspectionWindow::kRefreshButton))->click();
    ASSERT_TRUE(waitForList(window));
    ASSERT_EQ(window.rows().size(), 1);
    EXPECT_EQ(window.rows().first().faultType, QStringLiteral("合并重复"));
    // The horizon chosen in the window is read back from the settings file.
    EXPECT_EQ(inspection::rememberedParameters(test::dueFixtureToday()).horizonDays, 0);

    // 按型号分组 acts as it changes and is remembered for the sheet and the start-up check.
    auto *byModel = window.findChild<QCheckBox *>(QString::fromUtf8(ui::InspectionWindow::kByModelBox));
    ASSERT_NE(byModel, nullptr);
    EXPECT_FALSE(byModel->isChecked());
    byModel->setChecked(true);
    ASSERT_TRUE(window.isSearching());
    ASSERT_TRUE(waitForList(window));
    EXPECT_TRUE(inspection::rememberedParameters(test::dueFixtureToday()).byModel);
    // A second window, built after the change, must start with 按型号分组 already checked.
    ui::InspectionWindow again(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(again));
    EXPECT_TRUE(again.findChild<QCheckBox *>(QString::fromUtf8(ui::InspectionWindow::kByModelBox))->isChecked());
}

TEST_F(InspectionWindowTest, DoubleClickShowsThePairsHistoryNewestFirst)
{
    ui::InspectionWindow window(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(window));
    // Grid rows are one more than list indexes because of the header. row stays 0 if the type is
    // missing, and the assert below catches that.
    int row = 0;
    for (int i = 0; i < window.rows().size(); ++i) {
        if (window.rows()[i].faultType == QStringLiteral("合并重复"))
            row = i + 1;
    }
    ASSERT_GT(row, 0);
    ui::Grid *grid = listOf(window);
    grid->show();
    // The model index is the grid row minus one, since the model's rows start at the first data
    // row.
    const QModelIndex index = grid->model()->index(row - 1, 0);
    emit grid->doubleClicked(index);
    auto *history = window.findChild<ui::Grid *>(QString::fromUtf8(ui::InspectionWindow::kHistoryGrid));
    // The T-32 repeat is merged for the due list, but it is still its own record in the history:
    // four records plus the header.
    ASSERT_EQ(history->rows(), 1 + 4); // the repeat is a record of its own
    const QDate t = test::dueFixtureToday();
    EXPECT_EQ(history->text(0, 1), QStringLiteral("日期"));
    EXPECT_EQ(history->text(1, 1), t.addDays(-9).toString(Qt::ISODate));
    EXPECT_EQ(history->text(4, 1), t.addDays(-33).toString(Qt::ISODate));
}

TEST_F(InspectionWindowTest, TheStartUpSwitchIsRemembered)
{
    {
        ui::InspectionWindow window(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(window));
        auto *box = window.findChild<QCheckBox *>(QString::fromUtf8(ui::InspectionWindow::kOpenAtStartBox));
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
    }
    EXPECT_FALSE(inspection::openAtStart());
    // The raw ini key is read directly, to show that the value really reached the file.
    EXPECT_FALSE(QSettings(m_settings.filePath(QStringLiteral("quorin.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("inspection/openAtStart"))
                     .toBool());
    ui::InspectionWindow again(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(again));
    EXPECT_FALSE(again.findChild<QCheckBox *>(QString::fromUtf8(ui::InspectionWindow::kOpenAtStartBox))->isChecked());
}

TEST_F(InspectionWindowTest, OpensAtStartOnlyWhenAskedAndSomethingIsDue)
{
    auto children = [](ui::MainWindow &window) {
        // Deferred deletions are flushed first, so closed subwindows are not counted among the
        // children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList names;
        for (QMdiSubWindow *sub : window.clientArea()->subWindowList())
            names << sub->widget()->objectName();
        return names;
    };
    // The check runs off the window's thread; this waits (a minute at most) for its answer.
    const auto openAtStart = [](ui::MainWindow &window, const QDate &today) {
        std::optional<bool> opened;
        QEventLoop loop;
        // The answer may arrive before this returns. The event loop runs only when it is still
        // missing, and the timer bounds the wait.
        ui::openDueInspectionsAtStart(window, today, [&](bool answer) {
            opened = answer;
            loop.quit();
        });
        if (!opened) {
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(opened.has_value());
        // If no answer came within the minute, the expectation above fails and this returns false.
        return opened.value_or(false);
    };
    {
        // The main window alone never opens it: only the program asks.
        ui::MainWindow window;
        EXPECT_TRUE(children(window).isEmpty());
        // The start-up switch is on by default, as the first check box in the test above shows.
        ASSERT_TRUE(openAtStart(window, test::dueFixtureToday()));
        EXPECT_EQ(children(window), QStringList{QStringLiteral("frm点检提示")});
        auto *opened = window.findChild<ui::InspectionWindow *>();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->parameters().today, test::dueFixtureToday());
        // It shows what the check found (not read again): the whole list for that day.
        EXPECT_EQ(opened->rows(), inspection::findDueInspections(m_database.database(),
                                                                 inspection::defaultDueParameters(test::dueFixtureToday()))
                                      .rows);
        EXPECT_EQ(listOf(*opened)->rows(), 1 + opened->rows().size());
    }
    {
        // A day before every record: nothing is listed, nothing opens.
        ui::MainWindow window;
        // The fixture's records all fall after 2020-01-01, so nothing is due and no window opens.
        EXPECT_FALSE(openAtStart(window, QDate(2020, 1, 1)));
        EXPECT_TRUE(children(window).isEmpty());
    }
    {
        // With the switch off, nothing opens even though items are due.
        inspection::setOpenAtStart(false);
        ui::MainWindow window;
        EXPECT_FALSE(openAtStart(window, test::dueFixtureToday()));
        EXPECT_TRUE(children(window).isEmpty());
    }
}

TEST_F(InspectionWindowTest, TheMenuOpensTheWindow)
{
    ui::MainWindow window;
    // The menu action with this object name opens the 点检提示 window as a subwindow.
    window.findChild<QAction *>(QStringLiteral("mnu_djts"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window.clientArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.clientArea()->subWindowList().first()->widget()->objectName(), QStringLiteral("frm点检提示"));
}

TEST_F(InspectionWindowTest, TheCliGivesWhatTheWindowShows)
{
    ui::InspectionWindow window(test::dueFixtureToday());
    ASSERT_TRUE(waitForList(window));
    const QStringList shown = shownLines(window);
    ASSERT_GT(shown.size(), 1);
    // The database is closed here so the CLI process can open the same file.
    db::closeApplicationDatabase(); // the CLI opens the file on its own

    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH),
                  {QStringLiteral("due"), QStringLiteral("--db"), m_database.path(), QStringLiteral("--today"),
                   test::dueFixtureToday().toString(Qt::ISODate)});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The CLI ends every line with CRLF, so splitting leaves an empty last piece, which is removed
    // and checked.
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    EXPECT_EQ(lines, shown);

    // --pdf writes the sheet; a bad --horizon is refused.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    process.start(QStringLiteral(QUORIN_CLI_PATH),
                  {QStringLiteral("due"), QStringLiteral("--db"), m_database.path(), QStringLiteral("--today"),
                   QStringLiteral("2024-06-15"), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    process.start(QStringLiteral(QUORIN_CLI_PATH),
                  {QStringLiteral("due"), QStringLiteral("--db"), m_database.path(), QStringLiteral("--horizon"),
                   QStringLiteral("-1")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 2);
    // Nothing due on a day before every record: no sheet, exit 2 with the window's message.
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    process.start(QStringLiteral(QUORIN_CLI_PATH),
                  {QStringLiteral("due"), QStringLiteral("--db"), m_database.path(), QStringLiteral("--today"),
                   QStringLiteral("2020-01-01"), QStringLiteral("--pdf"), none});
    ASSERT_TRUE(process.waitForFinished(120000));
    // With nothing due, the CLI exits with 2 and prints the same 没有需要点检的项目 text the window shows.
    // It writes no file.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("没有需要点检的项目")));
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(InspectionWindowTest, PrintingAnEmptyListSaysSo)
{
    ui::InspectionWindow window(QDate(2020, 1, 1));
    ASSERT_TRUE(waitForList(window));
    EXPECT_TRUE(window.rows().isEmpty());
    window.findChild<QPushButton *>(QString::fromUtf8(ui::InspectionWindow::kPrintButton))->click();
    // Printing an empty list shows exactly one dialog, holding the nothing-to-inspect message.
    EXPECT_EQ(m_dialogs->texts(), QStringList{QStringLiteral("没有需要点检的项目")});
}
