// 输出至Excel in the statistics window: the period's records (streamed, with progress) and each
// ranking grid, as spreadsheet files that say what they hold.
#include "statistics/ui/StatisticsWindow.h"

#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Seeds one database and one statistics window per test; the dialogs member records the message
// boxes shown and answers save dialogs from queued paths, and the temporary directory receives the
// exported files.
struct ExportFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::StatisticsWindow> window;
    QTemporaryDir dir;

    ExportFixture()
    {
        // Equipment is added out of name order (B, A, C), and -F3 starts with a minus, so exported
        // cells holding it gain an apostrophe.
        for (const char *number : {"B", "A", "C"})
            database.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
        for (const char *type : {"F1", "F2", "-F3"})
            database.addFaultType(QString::fromUtf8(type));
        // The 2023-12-31 record lies before the period that query() sets, so no export may contain
        // it.
        database.addRecord(QDate(2023, 12, 31), "A", "F1", 10, 5, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "A", "F1", 2.5, 1, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "B", "F2", 1, 2, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 1, 15), "A", "F1", 3, 1, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 2, 10), "C", "-F3", 0.75, 3, QStringLiteral("夜班"));
        window = std::make_unique<ui::StatisticsWindow>();
        // A presenter that does nothing, so no report is shown during the tests.
        window->setReportPresenter([](const reports::ReportLayout &, const db::RecordSet &) {});
    }
    template <typename T> T *find(const QString &name)
    {
        // A missing control throws, and gtest reports the exception, with the control's name, as a
        // test failure.
        T *found = window->findChild<T *>(name);
        if (!found)
            throw std::runtime_error("no control " + name.toStdString());
        return found;
    }
    // Sets the period to 2024-01-01 through 2024-02-29, types the shift into the combo box and
    // runs the query, after which the grids and export controls reflect that period.
    void query(const QString &shift)
    {
        find<QDateEdit>(QStringLiteral("Dp_start"))->setDate(QDate(2024, 1, 1));
        find<QDateEdit>(QStringLiteral("dp_end"))->setDate(QDate(2024, 2, 29));
        find<QComboBox>(QStringLiteral("Combo2"))->setEditText(shift);
        find<QPushButton>(QStringLiteral("Command1"))->click();
    }
    // A grid's shown cells as CSV lines (heading row first).
    QStringList gridLines(const QString &name)
    {
        // Cells are joined with bare commas and no quoting, so the comparison holds only while
        // shown cells contain no comma, quote or line break, as in this fixture.
        ui::Grid *grid = find<ui::Grid>(name);
        QStringList lines;
        for (int r = 0; r < grid->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->cols(); ++c)
                cells << grid->text(r, c);
            lines << cells.join(u',');
        }
        return lines;
    }
};

// The message boxes shown, without the file dialogs.
QStringList messages(test::RecordingDialogs &dialogs)
{
    QStringList texts;
    for (const auto &entry : dialogs.entries) {
        // Only entries of kind message count, so file dialogs do not shift the indexes the tests
        // read.
        if (entry.kind == QStringLiteral("message"))
            texts << entry.text;
    }
    return texts;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a spreadsheet file after its byte order mark; empty when the mark is missing.
QStringList spreadsheetLines(const QString &path)
{
    const QByteArray bytes = readAll(path);
    // Without the mark the result is empty, so a file written in stream form fails every
    // comparison.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {};
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // The last line ends with CRLF, so splitting leaves one empty piece at the end, which is
    // dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList titleLines(const char *what, const char *shift)
{
    // The four heading lines each export starts with: title, period, shift and a blank line; the
    // period is fixed to the dates query() sets.
    return {QString::fromUtf8(what), QStringLiteral("统计时间,2024-01-01 至 2024-02-29"),
            QStringLiteral("班次,") + QString::fromUtf8(shift), QString()};
}

} // namespace

TEST(StatisticsExport, PeriodRecordsAreStreamedWithProgressAndSayWhatTheyHold)
{
    ExportFixture f;
    QPushButton *exportButton = f.find<QPushButton>(QStringLiteral("cmd_excel"));
    EXPECT_EQ(exportButton->text(), QStringLiteral("输出至Excel"));
    EXPECT_FALSE(exportButton->isEnabled()); // nothing shown yet
    f.query(QStringLiteral("所有"));
    ASSERT_TRUE(exportButton->isEnabled());

    QStringList progress;
    QObject listener; // disconnects when the test ends
    // Collects every text the progress panel shows during the export; the listener object ends the
    // connection when it goes out of scope.
    QObject::connect(&ui::ProgressPanel::instance(), &ui::ProgressPanel::textChanged, &listener,
                     [&progress](const QString &text) { progress << text; });
    const QString path = f.dir.filePath(QStringLiteral("records.csv"));
    // The next save dialog answers with this path.
    f.dialogs->saveReplies << path;
    // The pickers move after the query: the file holds what is shown, and says so.
    f.find<QDateEdit>(QStringLiteral("Dp_start"))->setDate(QDate(2020, 1, 1));
    exportButton->click();

    QStringList expected = titleLines("详细故障记录", "所有") + f.gridLines(QStringLiteral("hsfGrid_gzdjb"));
    // The -F3 record, dated 2024-02-10, is the latest in the period and the rows come in date
    // order, so only the last line needs its apostrophe.
    expected.last().replace(QStringLiteral(",-F3,"), QStringLiteral(",'-F3,")); // text that looks like a formula
    EXPECT_EQ(spreadsheetLines(path), expected);
    // The first message names the written path with the platform's native separators.
    EXPECT_EQ(messages(*f.dialogs).value(0), QStringLiteral("已输出至：%1").arg(QDir::toNativeSeparators(path)));
    ASSERT_FALSE(progress.isEmpty());
    // Progress is reported through the panel's text, and the list must include the 100% step.
    EXPECT_TRUE(progress.contains(QStringLiteral("数据处理中，请稍候...100%"))) << progress.join(u'|').toStdString();
    EXPECT_EQ(progress.last(), QString()); // cleared at the end
    // The button is enabled again once the export has ended.
    EXPECT_TRUE(exportButton->isEnabled());
}

TEST(StatisticsExport, EachRankingGridExportsWithRanksAndNumbersWithoutUnits)
{
    ExportFixture f;
    f.query(QStringLiteral("所有"));
    f.find<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(ui::StatisticsWindow::EquipmentTabIndex);
    const struct {
        const char *grid;
        const char *what;
        const char *shift;
        QStringList ranks;
    } cases[] = {
        {"flexgrid1", "故障频率统计结果", "所有", {"1", "2", "3"}},
        {"dgrid_gzph1", "故障次数排名", "所有", {"1", "2", "3"}},
        {"dgrid_gzph2", "故障时间排名", "所有", {"1", "2", "3"}},
    };
    // The period holds three equipment numbers (A, B, C) and three catalogue faults (F1, F2, -F3),
    // so every ranking grid shows three data rows, ranked 1 to 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        const QString grid = QString::fromUtf8(c.grid);
        // Each grid's export action is named after the grid with _excel appended.
        QAction *action = f.find<QAction>(grid + QStringLiteral("_excel"));
        ASSERT_TRUE(action->isEnabled());
        EXPECT_EQ(action->text(), QStringLiteral("输出至Excel"));
        const QString path = f.dir.filePath(grid + QStringLiteral(".csv"));
        f.dialogs->saveReplies << path;
        action->trigger();
        QStringList expected = titleLines(c.what, c.shift);
        const QStringList shown = f.gridLines(grid);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Exports put a rank column first, headed 名次 on the heading row and numbered on the
            // data rows; value() yields an empty rank for rows past the listed ones.
            QString line = (i == 0 ? QStringLiteral("名次") : c.ranks.value(i - 1)) + u',' + shown[i];
            // Any row holding -F3 gains the apostrophe, wherever the ranking places it.
            expected << line.replace(QStringLiteral(",-F3,"), QStringLiteral(",'-F3,"));
        }
        EXPECT_EQ(spreadsheetLines(path), expected);
    }
    // One confirmation message per exported grid.
    EXPECT_EQ(messages(*f.dialogs).size(), 3);
}

TEST(StatisticsExport, CancelledRefusedAndLockedExports)
{
    ExportFixture f;
    // Grid exports stay disabled until a query has shown data.
    EXPECT_FALSE(f.find<QAction>(QStringLiteral("flexgrid1_excel"))->isEnabled());
    f.query(QStringLiteral("夜班"));

    // Cancelled: nothing written, nothing said.
    f.find<QPushButton>(QStringLiteral("cmd_excel"))->click();
    // No save reply is queued, so the dialog gives no path and the export ends before showing any
    // message.
    EXPECT_TRUE(messages(*f.dialogs).isEmpty());

    // A folder that does not exist: the reason, and no file.
    const QString missing = f.dir.filePath(QStringLiteral("no/such/records.csv"));
    f.dialogs->saveReplies << missing;
    f.find<QPushButton>(QStringLiteral("cmd_excel"))->click();
    // Exactly one message: the reason the file could not be written.
    ASSERT_EQ(messages(*f.dialogs).size(), 1);
    EXPECT_TRUE(messages(*f.dialogs)[0].startsWith(QStringLiteral("无法写入文件："))) << messages(*f.dialogs)[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // An earlier file stays whole when the new export fails half-way (the table is gone).
    const QString path = f.dir.filePath(QStringLiteral("records.csv"));
    f.dialogs->saveReplies << path;
    // A first export succeeds and leaves the file whose bytes must survive the failed export.
    f.find<QPushButton>(QStringLiteral("cmd_excel"))->click();
    const QByteArray first = readAll(path);
    ASSERT_FALSE(first.isEmpty());
    QSqlQuery drop(f.database.database());
    // Dropping the records table makes the next export's query fail after the file has been
    // chosen.
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE 故障登记表")));
    // Clearing drops the two earlier messages (the write failure and the success), so the count
    // below sees only the query error.
    f.dialogs->clear();
    f.dialogs->saveReplies << path;
    f.find<QPushButton>(QStringLiteral("cmd_excel"))->click();
    ASSERT_EQ(messages(*f.dialogs).size(), 1);
    EXPECT_TRUE(messages(*f.dialogs)[0].startsWith(QStringLiteral("查询错误: ")));
    // The file keeps its first bytes, and no other file, partial or temporary, remains in the
    // directory.
    EXPECT_EQ(readAll(path), first);
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("records.csv")});

    // An empty period locks every export again.
    f.find<QDateEdit>(QStringLiteral("Dp_start"))->setDate(QDate(2030, 1, 1));
    f.find<QDateEdit>(QStringLiteral("dp_end"))->setDate(QDate(2030, 1, 2));
    // Rerunning the query for a period in 2030 must disable both the records export and the detail
    // grid's action.
    f.find<QPushButton>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(f.find<QPushButton>(QStringLiteral("cmd_excel"))->isEnabled());
    EXPECT_FALSE(f.find<QAction>(QStringLiteral("hsfGrid_gzdjb_excel"))->isEnabled());
}
