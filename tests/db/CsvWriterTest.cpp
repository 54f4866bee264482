// The one CSV writer: quoting, the formula guard on text (never on numbers), the byte order mark,
// and files that appear whole or not at all.
#include "db/CsvWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace quorin;

// Each case pairs a cell with the exact text csvField returns. Text starting with =, +, -, @, tab
// or CR gets a leading apostrophe. Quoting comes after that when the field holds a comma, quote,
// LF or CR, so "\rx" becomes a quoted field starting with the apostrophe. An = elsewhere, as in
// a=b, is left alone.
TEST(CsvWriter, QuotingAndFormulaGuard)
{
    // Numbers: plain decimals such as -3 and 37.5 are written bare, while -1e3 and =1 are guarded
    // and 2小时 is written unguarded. fromValue writes the double 2.0 as 2 and -2.5 bare, but guards
    // the string "-7".
    const struct {
        CsvCell cell;
        const char *written;
    } cases[] = {
        {CsvCell::text(QStringLiteral("轴承磨损")), "轴承磨损"},
        {CsvCell::text(QStringLiteral("a,b")), "\"a,b\""},
        {CsvCell::text(QStringLiteral("say \"hi\"")), "\"say \"\"hi\"\"\""},
        {CsvCell::text(QStringLiteral("two\nlines")), "\"two\nlines\""},
        {CsvCell::text(QStringLiteral("=1+2")), "'=1+2"},
        {CsvCell::text(QStringLiteral("+1")), "'+1"},
        {CsvCell::text(QStringLiteral("-1T")), "'-1T"},
        {CsvCell::text(QStringLiteral("@SUM(A1)")), "'@SUM(A1)"},
        {CsvCell::text(QStringLiteral("\tx")), "'\tx"},
        {CsvCell::text(QStringLiteral("\rx")), "\"'\rx\""},
        {CsvCell::text(QStringLiteral("=HYPERLINK(\"x\",\"y\")")), "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {CsvCell::text(QStringLiteral("a=b")), "a=b"},
        {CsvCell::text(QString()), ""},
        // Numbers stay numbers, negative ones too; a "number" with anything else in it is text.
        {CsvCell::number(QStringLiteral("-3")), "-3"},
        {CsvCell::number(QStringLiteral("37.5")), "37.5"},
        {CsvCell::number(QStringLiteral("-1e3")), "'-1e3"},
        {CsvCell::number(QStringLiteral("2小时")), "2小时"},
        {CsvCell::number(QStringLiteral("=1")), "'=1"},
        {CsvCell::fromValue(QVariant(-2.5)), "-2.5"},
        {CsvCell::fromValue(QVariant(qint64(7))), "7"},
        {CsvCell::fromValue(QVariant(2.0)), "2"},
        {CsvCell::fromValue(QVariant(QStringLiteral("-7"))), "'-7"},
        {CsvCell::fromValue(QVariant()), ""},
    };
    // The cell's value is streamed so a failing case names its input.
    for (const auto &c : cases)
        EXPECT_EQ(csvField(c.cell), QString::fromUtf8(c.written)) << c.cell.value.toStdString();
}

// Only CsvForm::Spreadsheet puts the UTF-8 byte order mark before the first row; both forms end
// rows with CRLF and write the same body after it.
TEST(CsvWriter, ByteOrderMarkOnlyForSpreadsheets)
{
    for (const CsvForm form : {CsvForm::Stream, CsvForm::Spreadsheet}) {
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        CsvWriter writer(buffer, form);
        EXPECT_TRUE(writer.writeTextRow({QStringLiteral("名次"), QStringLiteral("故障字段")}));
        EXPECT_TRUE(writer.writeRow({CsvCell::number(QStringLiteral("1")), CsvCell::text(QStringLiteral("F1"))}));
        const QByteArray body = QStringLiteral("名次,故障字段\r\n1,F1\r\n").toUtf8();
        EXPECT_EQ(buffer.data(), form == CsvForm::Spreadsheet ? QByteArray("\xEF\xBB\xBF") + body : body);
    }
}

// The cell-by-cell API (typed add calls closed by endRow) must give byte for byte what writeRow
// gives for CsvCell::fromValue of the same values, in both forms.
TEST(CsvWriter, CellByCellWritesWhatWriteRowWrites)
{
    // Each cell as a stored value and as the writer's typed call.
    const QVariantList values{QStringLiteral("轴承磨损"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
                              QStringLiteral("two\nlines"), QStringLiteral("=1+2"), QStringLiteral("-1T"),
                              QStringLiteral("\rx"), QStringLiteral("=HYPERLINK(\"x\",\"y\")"), QString(),
                              QVariant(), qint64(-3), qint64(40000), 37.5, 2.0, 0.1 + 0.2, -2.5,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const CsvForm form : {CsvForm::Stream, CsvForm::Spreadsheet}) {
        QBuffer byRow;
        QBuffer byCell;
        ASSERT_TRUE(byRow.open(QIODevice::WriteOnly) && byCell.open(QIODevice::WriteOnly));
        CsvWriter rowWriter(byRow, form);
        CsvWriter cellWriter(byCell, form);
        // Enough lines to pass a block boundary, then an empty line.
        for (int line = 0; line < 2000; ++line) {
            CsvRow row;
            for (const QVariant &value : values) {
                row << CsvCell::fromValue(value);
                // The variant's type chooses the call: null goes to addNull, qint64 to addInteger,
                // double to addReal, and anything else to addText as UTF-8 bytes.
                if (value.isNull())
                    cellWriter.addNull();
                else if (value.typeId() == QMetaType::LongLong)
                    cellWriter.addInteger(value.toLongLong());
                else if (value.typeId() == QMetaType::Double)
                    cellWriter.addReal(value.toDouble());
                else
                    cellWriter.addText(value.toString().toUtf8());
            }
            ASSERT_TRUE(rowWriter.writeRow(row));
            ASSERT_TRUE(cellWriter.endRow());
        }
        // Both writers end with an empty row: endRow with no cells added must write what
        // writeRow({}) writes.
        rowWriter.writeRow({});
        cellWriter.endRow();
        // Only the cell writer is flushed before the comparison; the row writer's buffer is read
        // as it stands, so writeRow output must already be in the device.
        ASSERT_TRUE(cellWriter.flush());
        // Checks that the loop produced over 64 KiB, so the comparison covers long output rather
        // than a few lines.
        EXPECT_GT(byCell.data().size(), 64 * 1024);
        EXPECT_EQ(byCell.data(), byRow.data());
    }
}

// A buffer opened read-only takes no bytes. writeTextRow reports this at once, the cell API
// reports it at flush, and ok() is false afterwards in both cases.
TEST(CsvWriter, ReportsADeviceThatTakesNothing)
{
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    CsvWriter writer(readOnly, CsvForm::Stream);
    EXPECT_FALSE(writer.writeTextRow({QStringLiteral("x")}));
    EXPECT_FALSE(writer.ok());

    // A second writer on the same buffer checks the cell API separately from the first writer's
    // recorded failure.
    CsvWriter cells(readOnly, CsvForm::Stream);
    cells.addText("x");
    cells.endRow();
    EXPECT_FALSE(cells.flush());
    EXPECT_FALSE(cells.ok());
}

// writeCsvFile writes a header row and data rows in spreadsheet form, byte order mark first, and
// returns false with a message in error when it cannot.
TEST(CsvWriter, FileIsWholeOrUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    ASSERT_TRUE(writeCsvFile(path, {QStringLiteral("a")}, {{CsvCell::number(QStringLiteral("1"))}}, error))
        << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBF" "a\r\n1\r\n"));
    written.close();

    // A cancelled export leaves the earlier file as it was, and no temporary file behind.
    CsvFile cancelled(path);
    // Rows written through a CsvFile that is then cancelled must not reach out.csv.
    ASSERT_TRUE(cancelled.open(error));
    cancelled.writer().writeTextRow({QStringLiteral("half")});
    cancelled.cancel();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBF" "a\r\n1\r\n"));
    // Only out.csv may remain in the folder, so the cancelled write left no other file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.csv")});

    // A folder that does not exist: refused with the file named, nothing created.
    const QString missing = dir.filePath(QStringLiteral("no/such/out.csv"));
    EXPECT_FALSE(writeCsvFile(missing, {QStringLiteral("a")}, {}, error));
    // The message names the file with native separators.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}
