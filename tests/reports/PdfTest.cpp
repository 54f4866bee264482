/*
 * Writes the fault-cycle report to PDF and checks the result from outside. It checks the text that
 * pdftotext extracts, and the page count and footers against the engine's own layout. It also
 * checks the refusals for empty data and for an unwritable path, and the pixels of one rendered
 * page. The read-back test lays the same rows out again with layOutReport, so the expected page
 * count comes from the engine and is not a fixed number. Only the read-back test depends on
 * pdftotext, and it skips when the tool is absent.
 */
#include "ReportTestSupport.h"

#include "reports/CycleReport.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorin;
using namespace quorin::reports;
using namespace quorin::reports::test;

namespace {

// Runs pdftotext with -layout so the cells of one table row stay on one text line, with UTF-8
// output written to standard output ("-"). Any failure yields an empty string, which the caller
// asserts against: no executable, a run longer than 60 seconds, a crash or a non-zero exit.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(Pdf, CycleReportReadsBack)
{
    // Skipping keeps machines without poppler from failing here, since pdfText would return an
    // empty string and the assertion below would fail.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A non-ASCII file name, so the writer has to handle a Unicode path as well as Unicode text.
    const QString path = dir.filePath(QStringLiteral("周期报表.pdf"));
    // Sixty rows give a report of several pages, and the same rows feed both the writer and the
    // layout further down, so both see identical data.
    const QList<QStringList> rows = cycleRows(60);
    QString error;
    ASSERT_TRUE(writeCycleReportPdf(cycleRecords(rows), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"),
                                    QDate(2006, 3, 1), QDate(2006, 3, 31), path, &error, PageGeometry::a4()))
        << error.toStdString();

    // Read back as typed, also the characters whose glyphs some CJK fonts share with the Kangxi
    // radicals (至, 长, 比, 页): a filed report must be searchable.
    const QString text = pdfText(path);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("设备故障周期统计报表")));
    for (const QString &heading : {QStringLiteral("序号"), QStringLiteral("故障类型"), QStringLiteral("平均故障周期"),
                                   QStringLiteral("平均停机时间"), QStringLiteral("最短故障周期"),
                                   QStringLiteral("最长故障周期"), QStringLiteral("比例关系"),
                                   QStringLiteral("样本数量"), QStringLiteral("受控状态")})
        EXPECT_TRUE(text.contains(heading)) << heading.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("频次>=2次")));
    EXPECT_TRUE(text.contains(QStringLiteral("2006-03-01")));
    // Layout spacing may separate the two dates from the word between them, hence \s* on both
    // sides.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("2006-03-01\\s*至\\s*2006-03-31")).match(text).hasMatch());

    // A row: all its cells on one line, in column order.
    const QStringList &row = rows[41];
    // rows[41] is generated for i = 42. Its mean is 5 + (42*37 % 90)/3 = 5 + 24/3 = 13.0, its type
    // is kinds[1] plus "4号线", and 13.0/14 < 1 gives 失控.
    QStringList cells;
    for (const QString &cell : row)
        cells << QRegularExpression::escape(cell);
    // Escaping keeps the "." in figures literal, and \s+ between cells accepts whatever padding
    // -layout puts between columns, while still demanding column order.
    const QRegularExpression rowPattern(cells.join(QStringLiteral("\\s+")));
    EXPECT_TRUE(rowPattern.match(text).hasMatch()) << row.join(u' ').toStdString();

    // One text page per laid-out page (pdftotext ends each page with a form feed), each with its footer.
    ReportLayout layout = makeFaultCycleReport();
    // The layout is initialised to the A4 width and laid out on A4, the same geometry the writer
    // was given above.
    initializeReport(layout, PageGeometry::a4().width);
    const int pages = layOutReport(layout, textRecordSet(cycleReportFields(), rows), PageGeometry::a4()).pageCount();
    // pdftotext writes a form feed after each page, so their count equals the page count.
    // Splitting then yields one extra, empty element after the last feed, which the loop never
    // reads.
    ASSERT_EQ(text.count(u'\f'), pages);
    const QStringList pageTexts = text.split(u'\f');
    for (int i = 0; i < pages; ++i) {
        // Footer of page i+1 out of pages, with 60 as the number of rows. \s* allows the spaces
        // that text extraction puts between separately placed labels.
        const QRegularExpression footer(QStringLiteral("共\\s*60\\s*种故障类型\\s+第\\s*%1\\s*页\\s*/\\s*共\\s*%2\\s*页").arg(i + 1).arg(pages));
        EXPECT_TRUE(footer.match(pageTexts[i]).hasMatch()) << i + 1;
    }
}

TEST(Pdf, NothingToPrintWritesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    QString error;
    // An empty record set must make the writer return false with this fixed message and leave no
    // file, so an empty report never turns into a blank PDF.
    EXPECT_FALSE(writeCycleReportPdf(db::RecordSet(), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("14"),
                                     QDate(2006, 3, 1), QDate(2006, 3, 31), path, &error));
    EXPECT_EQ(error, QStringLiteral("统计结果无输出，请重试！"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Pdf, UnwritablePathFailsWithAMessage)
{
    QTemporaryDir dir;
    // The intermediate folders do not exist. The writer must fail with some message and must not
    // create them.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/report.pdf"));
    QString error;
    EXPECT_FALSE(writeReportPdf(makeEquipmentRankingReport(), textRecordSet({QStringLiteral("设备编号")}, {{"A1"}}),
                                path, &error, PageGeometry::a4()));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Pdf, PageImageShowsTheRules)
{
    ReportLayout layout = makeFaultCycleReport();
    initializeReport(layout, PageGeometry::a4().width);
    const LaidOutReport report = layOutReport(layout, textRecordSet(cycleReportFields(), cycleRows(3)), PageGeometry::a4());
    const double dpi = 144;
    // Page 0 is rendered straight to an image at 144 dpi, so this test needs no external tool.
    const QImage image = renderPage(report, 0, dpi);
    ASSERT_FALSE(image.isNull());
    // Sizes are in 1/1440 inch. For example, 11906 wide gives 11906 * 144 / 1440 ≈ 1190.6 px and
    // 16838 tall gives ≈ 1683.8 px, allowed one pixel for rounding.
    EXPECT_NEAR(image.width(), 11906 * dpi / 1440.0, 1.0);
    EXPECT_NEAR(image.height(), 16838 * dpi / 1440.0, 1.0);
    // The page header's rule: dark midway along it; white paper just above the page header.
    const PlacedItem *rule = itemNamed(report.pages[0], QStringLiteral("Line1"));
    ASSERT_NE(rule, nullptr);
    const double scale = dpi / 1440.0;
    // Placed items use the same 1/1440-inch unit, so scaling by dpi/1440 maps the middle of the
    // rule to a pixel column.
    const int x = int((rule->left + rule->width / 2) * scale);
    const int y = int(rule->top * scale);
    // After truncation a thin rule may land on the row above or below, so the darkest of three
    // rows is compared with gray 160.
    EXPECT_LT(std::min({qGray(image.pixel(x, y - 1)), qGray(image.pixel(x, y)), qGray(image.pixel(x, y + 1))}), 160);
    // 345 units above the rule, which is 34.5 px at this resolution, the paper must be pure white.
    // This shows that the dark pixels belong to the rule and not to a filled area.
    EXPECT_EQ(qGray(image.pixel(x, int((rule->top - 345) * scale))), 255);
}
