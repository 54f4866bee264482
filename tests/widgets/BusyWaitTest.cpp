/*
 * Drives a real SQLite lock wait and checks what the busy-wait machinery lets run during it. A
 * second connection to the same file holds BEGIN IMMEDIATE, so the program's insert has to wait.
 * The test wraps the indicator's busy-wait observer, which is called at each wait step. On the
 * first step it provokes a grid repaint, a prepare, a queued call and a timer. On the fourth it
 * records their effects and releases the lock. PaintCounter and processUntil count viewport paints
 * and process events with a time limit.
 */
#include "widgets/BusyWaitIndicator.h"
#include "widgets/ProgressPanel.h"

#include "db/BusyWait.h"
#include "db/LazySqlTableModel.h"
#include "db/SqlExecutor.h"

#include "support/TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QWindow>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorin;

namespace {
// Counts paint events on the watched object and returns false, so every paint still reaches the
// viewport.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Runs the application's events until `done` holds or 10 s passed.
bool processUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}
} // namespace

// While a save waits for another process's write lock, everything that could reach the waiting
// connection is tried: a repaint of a lazy grid that needs a page not read yet, a statement
// prepared on it, a queued call and a timer that would run statements. Only painting may happen.
TEST(BusyWait, WhileASaveWaitsForALockOnlyPaintingRunsAndNothingTouchesTheWaitingConnection)
{
    test::TestDatabase database;
    database.addEquipment(QStringLiteral("A01"), QStringLiteral("泵"));
    const QDate start(2020, 1, 1);
    // Three pages of rows put the grid's bottom in a page the model has not yet fetched after its
    // first read.
    constexpr int kRows = 3 * db::LazySqlTableModel::kPageSize;
    QSqlDatabase connection = database.database();
    // One transaction makes the bulk insert a single write.
    ASSERT_TRUE(connection.transaction());
    QSqlQuery insert(connection);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                              "VALUES (?, '白班', 'A01', '漏油', 1, 1)")));
    for (int i = 0; i < kRows; ++i) {
        insert.bindValue(0, start.addDays(i).toString(Qt::ISODate));
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    ASSERT_TRUE(connection.commit());

    db::LazySqlTableModel model;
    QString message;
    ASSERT_TRUE(model.setQuery(connection, QStringLiteral("SELECT 序号, 日期 FROM 故障登记表 ORDER BY 序号"), {}, message))
        << message.toStdString();
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(processUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
    // Waits for the first page read, so the later page count has a baseline to compare against.
    ASSERT_TRUE(processUntil([&] { return model.pagesFetched() > 0; }));
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);

    ui::installBusyWaitIndicator();
    // setBusyWaitObserver returns the observer it replaces. Taking the indicator's one out lets
    // the test's observer call it at each step, so the indicator still does its work.
    const db::BusyWaitObserver indicatorStep = db::setBusyWaitObserver(nullptr);
    ASSERT_TRUE(indicatorStep);

    const QString otherName = QStringLiteral("other-process");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
        other.setDatabaseName(database.path());
        ASSERT_TRUE(other.open());
        // BEGIN IMMEDIATE takes the write lock at once, so the save below has to wait until this
        // connection rolls back.
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));

        struct DuringWait {
            int steps = 0;
            int pagesRead = -1;
            int paints = 0;
            bool prepared = true;
            bool waitingSeen = false;
            bool queuedCallRan = false;
            bool timerRan = false;
            QString panel;
        } during;
        bool queuedCallRan = false;
        bool timerRan = false;
        QObject context;
        int pagesBefore = 0;
        int paintsBefore = 0;
        db::setBusyWaitObserver([&] {
            ++during.steps;
            if (during.steps == 1) {
                pagesBefore = model.pagesFetched();
                paintsBefore = paints.count;
                // Recorded on the first step, while the save is known to be waiting.
                during.waitingSeen = db::isWaitingForLock(connection);
                // A repaint that needs the last rows, which no page read so far holds.
                view.scrollToBottom();
                QSqlQuery probe(connection);
                // prepared starts true, so only a refused prepare on the waiting connection turns
                // it false.
                during.prepared = probe.prepare(QStringLiteral("SELECT count(*) FROM 故障登记表"));
                QMetaObject::invokeMethod(
                    &context,
                    [&] {
                        queuedCallRan = true;
                        QSqlQuery(connection).exec(QStringLiteral("SELECT count(*) FROM 故障登记表"));
                    },
                    Qt::QueuedConnection);
                QTimer::singleShot(0, &context, [&] { timerRan = true; });
            }
            // Each step forwards to the indicator's own step, so its event processing happens
            // between the first-step provocations and the fourth-step readings.
            indicatorStep();
            // By the fourth step the indicator has had several turns to process events; the
            // rollback then frees the lock so the save can finish.
            if (during.steps == 4) {
                during.pagesRead = model.pagesFetched() - pagesBefore;
                during.paints = paints.count - paintsBefore;
                during.queuedCallRan = queuedCallRan;
                during.timerRan = timerRan;
                during.panel = ui::ProgressPanel::instance().text();
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            }
        });

        QString saveMessage;
        const db::SqlOutcome saved =
            db::ExecuteSql(QStringLiteral("INSERT INTO 故障字段表 (故障字段) VALUES (?)"), {QStringLiteral("卡死")}, saveMessage);
        // Cleared right after the save, because the observer captures locals of this scope by
        // reference.
        db::setBusyWaitObserver(nullptr);

        EXPECT_TRUE(saved.ok) << saveMessage.toStdString();
        EXPECT_GE(during.steps, 4);
        EXPECT_TRUE(during.waitingSeen);
        EXPECT_FALSE(db::isWaitingForLock(connection));
        EXPECT_EQ(during.pagesRead, 0);
        EXPECT_GT(during.paints, 0);
        EXPECT_FALSE(during.prepared);
        EXPECT_FALSE(during.queuedCallRan);
        EXPECT_FALSE(during.timerRan);
        EXPECT_EQ(during.panel, QString::fromUtf8(ui::kBusyWaitText));

        // After the wait: what was held back runs, and the grid shows the rows it could not read.
        const int lastRow = model.rowCount() - 1;
        EXPECT_TRUE(processUntil([&] { return queuedCallRan && timerRan; }));
        EXPECT_TRUE(processUntil([&] { return model.pagesFetched() > pagesBefore; }));
        // The table was empty and rows were inserted in order, so the last row's 序号 equals kRows;
        // matching it proves the page held back during the wait was read afterwards.
        EXPECT_EQ(model.cellText(lastRow, 0), QString::number(kRows));
        EXPECT_TRUE(model.fetchError().isEmpty()) << model.fetchError().toStdString();
        other.close();
    }
    // removeDatabase comes after the scope so the handle other has already been destroyed.
    QSqlDatabase::removeDatabase(otherName);
}
