// quorin-cli stats against the statistics window's own figures on one fixture: every result, the
// refusals and exit codes, the reports and charts, and the spreadsheet files.
#include "db/DataStore.h"
#include "db/TextHelpers.h"
#include "reports/ReportPainter.h"
#include "statistics/Pareto.h"
#include "statistics/StatisticsCharts.h"
#include "statistics/ui/PeriodTab.h"
#include "statistics/ui/StatisticsWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"
#include "widgets/Grid.h"

#include "../statistics/PdfText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorin;

namespace {

// Checks the command-line tool's stats results against the statistics window built on the same
// fixture database. Each case drives the window's controls by object name, turns a grid into
// comma-joined lines and compares them with the tool's standard output line by line. Fixture
// creates the data, records any dialog the window raises, and builds the window with a report
// presenter that does nothing. closeApplicationDatabase is called before the tool runs so the
// child process opens the file itself. Further tests cover refusals and their exit codes, PDF
// reports compared with the window's printouts, chart pictures and pages, and CSV files written
// with --output, including one left intact by a failing run.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

CliRun runCli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUORIN_CLI_PATH), args);
    // Waits at most two minutes for the child process.
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// Keeps empty lines inside the output and drops only the one after the final CRLF, so an empty
// output gives an empty list, which the refusal cases compare against.
QStringList linesOf(const QByteArray &out)
{
    QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An empty array when the file cannot be opened, which never equals a file that starts with a
    // byte order mark.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One fixture for the window and the tool: ties in the type ranking (F2 and F3: 2 occurrences, 1
// hour each), a record before the period, both shifts, a type whose name looks like a formula.
const QString kFormulaType = QStringLiteral("=SUM(A1)");

// The fourth and fifth addRecord arguments are hours and occurrences, as the reports' totals show:
// the six records in Jan–Feb 2024 add up to 2.5+1+3+1+0.5+0.25 = 8.25 hours and 1+2+1+2+1+1 = 8
// occurrences; the 2023 record falls outside.
struct Fixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::StatisticsWindow> window;

    Fixture()
    {
        // The machines are added out of order, so a ranking that simply followed insertion order
        // would show up.
        for (const char *number : {"B", "A", "C"})
            database.addEquipment(QString::fromUtf8(number), QStringLiteral("机床"));
        for (const QString &type : {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                    QStringLiteral("F4"), kFormulaType})
            database.addFaultType(type);
        database.addRecord(QDate(2023, 12, 31), "A", "F1", 10, 5, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "A", "F1", 2.5, 1, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 1, 1), "B", "F2", 1, 2, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 1, 15), "A", "F1", 3, 1, QStringLiteral("白班"));
        database.addRecord(QDate(2024, 2, 10), "C", "F3", 1, 2, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 2, 11), "B", "F4", 0.5, 1, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 2, 20), "A", kFormulaType, 0.25, 1, QStringLiteral("白班"));
        window = std::make_unique<ui::StatisticsWindow>();
        // Report requests go to a presenter that does nothing, so printing in the window opens no
        // preview.
        window->setReportPresenter([](const reports::ReportLayout &, const db::RecordSet &) {});
    }
    ~Fixture() { window.reset(); }

    // Throws when no control has that object name, so a renamed control fails the test with its
    // name.
    template <typename T> T *find(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        if (!found)
            throw std::runtime_error(std::string("no control ") + name);
        return found;
    }
    // A grid as CSV lines: the heading row, then the data rows, cells as shown.
    QStringList gridLines(const char *name)
    {
        // Row 0 is the heading; cells are joined exactly as displayed, with no quoting.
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
    // Sets the period, the shift text and the top count, then clicks the query button. The top
    // count defaults to 20.
    void query(const QString &from, const QString &to, const QString &shift, const QString &top = QStringLiteral("20"))
    {
        find<QDateEdit>("Dp_start")->setDate(parseDateText(from));
        find<QDateEdit>("dp_end")->setDate(parseDateText(to));
        find<QComboBox>("Combo2")->setEditText(shift);
        find<QLineEdit>("Text3")->setText(top);
        find<QPushButton>("Command1")->click();
    }
    // setCurrentIndex signals only on a change, so going through the period tab makes the
    // equipment tab react even if it was already current.
    void showEquipmentTab()
    {
        find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::PeriodTabIndex);
        find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::EquipmentTabIndex);
    }
};

// Prefixes the given ranks to a ranking grid's lines (heading 名次).
QStringList ranked(const QStringList &gridLines, const QStringList &ranks)
{
    QStringList lines;
    for (qsizetype i = 0; i < gridLines.size(); ++i)
        lines << (i == 0 ? QStringLiteral("名次") : ranks.value(i - 1)) + u',' + gridLines[i];
    return lines;
}

// The shown text of a totals box without its unit.
QString withoutUnit(const QString &shown, const QString &unit)
{
    // Text without the unit stays unchanged.
    return shown.endsWith(unit) ? shown.chopped(unit.size()) : shown;
}

// The tool writes the formula-like type with a leading apostrophe, so the window's text gets the
// same prefix before comparing.
QString guarded(const QString &text)
{
    return u'\'' + text;
}

} // namespace

TEST(StatsCli, EveryResultIsWhatTheWindowShows)
{
    Fixture f;
    const QString from = QStringLiteral("2024-01-01");
    const QString to = QStringLiteral("2024-02-29");
    // label names the case in the trace, args are passed to the tool, and window produces the
    // expected lines from the fixture's window.
    const struct Case {
        const char *label;
        QStringList args;
        std::function<QStringList(Fixture &)> window;
    } cases[] = {
        {"records, every shift",
         {"records", "--from", from, "--to", to},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("所有"));
             QStringList lines = w.gridLines("hsfGrid_gzdjb");
             // Expects the Feb 20 record of the formula-like type on the grid's last line.
             lines.last().replace(kFormulaType, guarded(kFormulaType));
             return lines;
         }},
        {"records, night shift typed in another case",
         {"records", "--from", from, "--to", to, "--shift", "夜班"},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("夜班"));
             return w.gridLines("hsfGrid_gzdjb");
         }},
        {"totals",
         {"totals", "--from", from, "--to", to},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("所有"));
             // Strips the label's prefix and unit so that only the record count remains.
             const QString count = w.find<QLabel>("Label_count")->text().remove(QStringLiteral("共有记录:")).remove(
                 QStringLiteral("条")).trimmed();
             return QStringList{QStringLiteral("记录数,累计故障时间,累计故障次数"),
                                count + u',' + withoutUnit(w.find<QLineEdit>("Text1")->text(), QStringLiteral("小时")) +
                                    u',' + withoutUnit(w.find<QLineEdit>("Text2")->text(), QStringLiteral("次"))};
         }},
        {"types: ties share a rank and stay in",
         {"types", "--from", from, "--to", to, "--top", "2.5"},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("所有"), QStringLiteral("2.5"));
             // F1 leads with 5.5 hours; F2 and F3 tie at 1 hour and 2 occurrences, share rank 2
             // and both stay in, although a limit of 2.5 would otherwise cut after two rows.
             return ranked(w.gridLines("flexgrid1"), {"1", "2", "2"});
         }},
        {"types of the night shift",
         {"types", "--from", from, "--to", to, "--shift", "夜班"},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("夜班"));
             // Night shift only: F1 with 2.5 hours, F3 with 1 and F4 with 0.5 each get their own
             // rank.
             return ranked(w.gridLines("flexgrid1"), {"1", "2", "3"});
         }},
        {"equipment by count",
         {"equipment", "--from", from, "--to", to},
         [&](Fixture &w) {
             // The window is queried for the night shift while the tool gets no shift, so the
             // equipment grid must not depend on the shift choice. A and B both have 3 occurrences
             // yet get ranks 1 and 2.
             w.query(from, to, QStringLiteral("夜班"));
             w.showEquipmentTab();
             return ranked(w.gridLines("dgrid_gzph1"), {"1", "2", "3"});
         }},
        {"equipment by hours",
         {"equipment", "--from", from, "--to", to, "--order", "hours"},
         [&](Fixture &w) {
             // By hours: A has 5.75, B 1.5, C 1.
             w.query(from, to, QStringLiteral("所有"));
             w.showEquipmentTab();
             return ranked(w.gridLines("dgrid_gzph2"), {"1", "2", "3"});
         }},
        {"history of a number typed in lower case",
         {"history", "--equipment", "a", "--from", from, "--to", to},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("所有"));
             w.showEquipmentTab();
             // The number is typed in lower case and must still match machine A, as the tool's
             // --equipment a must.
             w.find<QComboBox>("Combo3")->setEditText(QStringLiteral("a"));
             w.find<QPushButton>("CMD_ACCEPT")->click();
             QStringList lines = w.gridLines("dgrid_djt");
             // Expects the formula-like record on the first data line of A's history.
             lines[1].replace(kFormulaType, guarded(kFormulaType));
             return lines;
         }},
        {"annual, night shift",
         {"annual", "--year", "2024", "--shift", "夜班"},
         [&](Fixture &w) {
             // The annual tab has its own year and shift boxes and its own button; it does not use
             // the period query.
             w.find<QTabWidget>("SSTab1")->setCurrentIndex(ui::StatisticsWindow::AnnualTabIndex);
             w.find<QComboBox>("Combo1")->setEditText(QStringLiteral("2024"));
             w.find<QComboBox>("Combo_bb")->setEditText(QStringLiteral("夜班"));
             w.find<QPushButton>("Command8")->click();
             return w.gridLines("hflexgrid1");
         }},
        {"pareto",
         {"pareto", "--from", from, "--to", to},
         [&](Fixture &w) {
             w.query(from, to, QStringLiteral("所有"));
             QStringList lines{QStringLiteral("名次,故障字段,累计次数,累计百分比")};
             // Rebuilds the Pareto table from the types the period tab shows, rounding the
             // cumulative percent to two places the way the tool prints it, e.g. 33.333 →
             // round(3333.3)/100 = 33.33.
             for (const statistics::ParetoRow &row : statistics::paretoFigures(w.window->periodTab()->shownTypes())) {
                 const QString type = row.type.startsWith(u'=') ? guarded(row.type) : row.type;
                 lines << QStringLiteral("%1,%2,%3,%4")
                              .arg(row.rank)
                              .arg(type)
                              .arg(row.count)
                              .arg(formatTotal(std::round(row.cumulativePercent * 100) / 100));
             }
             return lines;
         }},
    };
    // The window opened the database while it was being built.
    db::closeApplicationDatabase();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QStringList shown = c.window(f);
        ASSERT_GE(shown.size(), 2) << "the window shows nothing to compare with";
        // Needed on every pass, because each window query opens the connection again.
        db::closeApplicationDatabase(); // the tool opens the file on its own
        const CliRun run = runCli(QStringList{QStringLiteral("stats"), QStringLiteral("--db"), f.database.path()} + c.args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Standard output carries no byte order mark; only --output files get one.
        EXPECT_FALSE(run.out.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(linesOf(run.out), shown);
    }
    // None of the window actions may have raised a dialog.
    EXPECT_TRUE(f.dialogs->texts().isEmpty()) << f.dialogs->texts().join(u'|').toStdString();
}

TEST(StatsCli, RefusalsFailuresAndEmptyResults)
{
    Fixture f;
    // The window's own refusal text for a reversed period.
    f.query(QStringLiteral("2024-02-01"), QStringLiteral("2024-01-01"), QStringLiteral("所有"));
    // The reversed period must raise exactly one dialog, whose text the tool must then print for
    // types, equipment and history.
    ASSERT_EQ(f.dialogs->texts().size(), 1);
    const QString reversed = f.dialogs->texts().constFirst();
    // The window and its connection go before the tool runs.
    f.window.reset();
    db::closeApplicationDatabase();

    QTemporaryDir dir;
    const QString db = f.database.path();
    // Exit code 2 means refused input, 0 a result, even an empty one that is only a heading, and 3
    // a file that cannot be written. Empty totals print the count 0 and two empty sums.
    const struct {
        const char *label;
        QStringList args;
        int exitCode;
        QString err;      // standard error holds it (empty: not checked)
        QStringList out;  // the lines on standard output
    } cases[] = {
        {"reversed period", {"types", "--from", "2024-02-01", "--to", "2024-01-01"}, 2, reversed, {}},
        {"reversed period, equipment", {"equipment", "--from", "2024-02-01", "--to", "2024-01-01"}, 2, reversed, {}},
        {"reversed period, history",
         {"history", "--equipment", "A", "--from", "2024-02-01", "--to", "2024-01-01"}, 2, reversed, {}},
        {"no result named", {}, 2, QStringLiteral("quorin-cli stats：RESULT 须为"), {}},
        {"unknown result", {"rankings"}, 2, QStringLiteral("quorin-cli stats：RESULT 须为"), {}},
        {"period missing", {"records", "--from", "2024-01-01"}, 2, QString(), {}},
        {"not a date", {"records", "--from", "2024-13-01", "--to", "2024-12-31"}, 2, QString(), {}},
        {"option of another result", {"equipment", "--from", "2024-01-01", "--to", "2024-12-31", "--top", "3"}, 2,
         QStringLiteral("quorin-cli stats：--top 不适用于 equipment"), {}},
        {"bad order", {"equipment", "--from", "2024-01-01", "--to", "2024-12-31", "--order", "name"}, 2, QString(), {}},
        {"chart of another kind", {"annual", "--year", "2024", "--chart", dir.filePath("a.svg")}, 2, QString(), {}},
        {"empty period", {"records", "--from", "2030-01-01", "--to", "2030-12-31"}, 0, QString(),
         {QStringLiteral("序号,日期,班次,设备编号,故障名称,故障时间,故障次数")}},
        {"empty totals", {"totals", "--from", "2030-01-01", "--to", "2030-12-31"}, 0, QString(),
         {QStringLiteral("记录数,累计故障时间,累计故障次数"), QStringLiteral("0,,")}},
        {"empty ranking", {"types", "--from", "2030-01-01", "--to", "2030-12-31"}, 0, QString(),
         {QStringLiteral("名次,故障字段,累计时间,累计次数")}},
        {"a year without records", {"annual", "--year", "2015"}, 0, QString(),
         {QStringLiteral("月份,累计故障时间,累计故障次数")}},
        {"a year text that is no year", {"annual", "--year", "20x4"}, 0, QString(),
         {QStringLiteral("月份,累计故障时间,累计故障次数")}},
        {"nothing to print", {"types", "--from", "2030-01-01", "--to", "2030-12-31", "--pdf", dir.filePath("t.pdf")}, 2,
         QStringLiteral("没有此段时间的记录！请重新输入。"), {}},
        {"no annual chart", {"annual", "--year", "2015", "--chart", dir.filePath("a.png")}, 2,
         QStringLiteral("抱歉！无2015年度故障统计记录!"), {}},
        {"a file that cannot be written",
         {"totals", "--from", "2024-01-01", "--to", "2024-12-31", "--output", dir.filePath("no/such/t.csv")}, 3,
         QStringLiteral("无法写入文件："), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun run = runCli(QStringList{QStringLiteral("stats"), QStringLiteral("--db"), db} + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // An empty expected error means any standard error text is accepted.
        if (!c.err.isEmpty()) {
            EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        }
        // Refused runs expect an empty list, so they must write nothing to standard output.
        EXPECT_EQ(linesOf(run.out), c.out);
    }
    // A refused PDF or chart leaves no file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("t.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));

    // A statement that fails: 查询错误 and exit 1, for each kind of statement.
    ASSERT_TRUE(f.database.breakDateComparisons());
    db::closeApplicationDatabase();
    for (const QStringList &args : {QStringList{"records", "--from", "2024-01-01", "--to", "2024-12-31"},
                                    QStringList{"totals", "--from", "2024-01-01", "--to", "2024-12-31"},
                                    QStringList{"pareto", "--from", "2024-01-01", "--to", "2024-12-31"},
                                    QStringList{"annual", "--year", "2024"}}) {
        const CliRun run = runCli(QStringList{QStringLiteral("stats"), QStringLiteral("--db"), db} + args);
        EXPECT_EQ(run.exitCode, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("查询错误: "))) << run.err.toStdString();
    }
}

TEST(StatsCli, ReportsAreTheWindowsPrintouts)
{
    Fixture f;
    QTemporaryDir dir;
    const QString from = QStringLiteral("2024-01-01");
    const QString to = QStringLiteral("2024-02-29");
    f.query(from, to, QStringLiteral("所有"));
    f.showEquipmentTab();
    const auto typeReport = f.window->periodTab()->rankingReport();
    const QString windowTypes = dir.filePath(QStringLiteral("window-types.pdf"));
    // The window's ranking printout is written to a PDF while the window still exists, to serve as
    // the reference.
    ASSERT_TRUE(reports::writeReportPdf(typeReport.layout, typeReport.data, windowTypes));
    f.window.reset();
    db::closeApplicationDatabase();

    const QString cliTypes = dir.filePath(QStringLiteral("types.pdf"));
    const QString cliEquipment = dir.filePath(QStringLiteral("equipment.pdf"));
    for (const auto &[result, path] : {std::pair{QStringLiteral("types"), cliTypes},
                                       std::pair{QStringLiteral("equipment"), cliEquipment}}) {
        const CliRun run = runCli({QStringLiteral("stats"), QStringLiteral("--db"), f.database.path(), result,
                                   QStringLiteral("--from"), from, QStringLiteral("--to"), to, QStringLiteral("--pdf"), path});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // With --pdf the table is not also streamed.
        EXPECT_TRUE(run.out.isEmpty());
    }
    const auto typesText = test::pdfText(cliTypes);
    // Without the converter there is nothing to compare, so the test is skipped.
    if (!typesText)
        GTEST_SKIP() << "poppler-utils are not installed";
    // The tool's types report must have the same text as the window's own printout.
    EXPECT_EQ(*typesText, test::pdfText(windowTypes).value_or(QString()));
    // 5.5 is F1's hours, and the totals line is the period's 6 records, 8.25 hours and 8
    // occurrences.
    for (const char *expected : {"设备故障频率统计报表", "统计前20位故障类型", "2024-01-01 至 2024-02-29", "故障类型",
                                 "故障时间", "故障次数", "F1", "5.5", "记录 6 条，累计故障时间 8.25 小时，累计故障次数 8 次",
                                 "第 1 页 / 共 1 页"})
        EXPECT_TRUE(typesText->contains(QString::fromUtf8(expected))) << expected;
    const QString equipmentText = test::pdfText(cliEquipment).value_or(QString());
    // 5.75 is machine A's hours in the period.
    for (const char *expected : {"设备单机台故障排名报表", "2024-01-01 至 2024-02-29", "设备编号", "故障时间", "故障次数",
                                 "5.75", "记录 6 条，累计故障时间 8.25 小时，累计故障次数 8 次", "台设备", "第 1 页 / 共 1 页"})
        EXPECT_TRUE(equipmentText.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(test::pdfPageCount(cliTypes), 1);
}

TEST(StatsCli, ChartsArePdfPagesOrPictures)
{
    Fixture f;
    f.window.reset();
    db::closeApplicationDatabase();
    QTemporaryDir dir;
    const QStringList period{QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"),
                             QStringLiteral("2024-02-29")};
    // Covers an upper-case .PDF extension as well; the checks below pick the branch by a
    // case-sensitive ".png" test, so that file is checked as a PDF.
    const struct {
        QStringList args;
        const char *file;
    } cases[] = {
        {QStringList{"annual", "--year", "2024"}, "annual.png"},
        {QStringList{"annual", "--year", "2024"}, "annual.PDF"},
        {QStringList{"types", "--style", "pie"} + period, "types.png"},
        {QStringList{"types"} + period, "types.pdf"},
        {QStringList{"pareto"} + period, "pareto.pdf"},
        {QStringList{"pareto"} + period, "pareto.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        const CliRun run = runCli(QStringList{QStringLiteral("stats"), QStringLiteral("--db"), f.database.path()} + c.args +
                                  QStringList{QStringLiteral("--chart"), path});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (path.endsWith(QStringLiteral(".png"))) {
            const QImage image(path);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), statistics::chartImageSize());
            // Something is drawn: not a blank page.
            qint64 inked = 0;
            // Samples every fourth pixel in both directions; more than 100 samples that are not
            // white show that something was drawn.
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4)
                    inked += image.pixel(x, y) != qRgb(255, 255, 255);
            }
            EXPECT_GT(inked, 100);
        } else {
            const int pages = test::pdfPageCount(path);
            // A negative page count means the poppler tools are missing.
            if (pages < 0)
                continue; // poppler-utils missing: the file's existence is all that can be seen
            EXPECT_EQ(pages, 1);
            const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {path}).value_or(QString());
            EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString(); // A4 landscape
        }
    }
}

TEST(StatsCli, SpreadsheetFilesForStatsAndCycle)
{
    Fixture f;
    f.window.reset();
    db::closeApplicationDatabase();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.csv"));
    const QStringList args{QStringLiteral("stats"), QStringLiteral("--db"), f.database.path(), QStringLiteral("types"),
                           QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"),
                           QStringLiteral("2024-02-29")};
    const CliRun streamed = runCli(args);
    ASSERT_EQ(streamed.exitCode, 0);
    const CliRun written = runCli(args + QStringList{QStringLiteral("--output"), path});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.isEmpty());
    const QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The file must hold the mark followed by the streamed bytes, unchanged.
    EXPECT_EQ(bytes.mid(3), streamed.out); // the same table, only marked for the spreadsheet
    const QStringList lines = linesOf(bytes.mid(3));
    // The formula-like type comes last with 0.25 hours and 1 occurrence; after the tie at rank 2,
    // F4 takes rank 4, so it gets rank 5 and its cell keeps the apostrophe.
    EXPECT_TRUE(lines.contains(QStringLiteral("5,'=SUM(A1),0.25,1"))) << lines.join(u'|').toStdString();

    // A failing run leaves the earlier file whole.
    ASSERT_TRUE(f.database.breakDateComparisons());
    db::closeApplicationDatabase();
    for (const char *result : {"types", "records"}) {
        QStringList again = args;
        again[3] = QString::fromUtf8(result);
        // Element 3 of args is the result name, so the same command runs with types and then
        // records against the broken database.
        const CliRun failed = runCli(again + QStringList{QStringLiteral("--output"), path});
        EXPECT_EQ(failed.exitCode, 1) << result;
        // Exit 1, and the file from the earlier run is still identical byte for byte.
        EXPECT_EQ(readFile(path), bytes) << result;
    }
    // Only the original file remains in the folder after the failed runs.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("types.csv")});
}
