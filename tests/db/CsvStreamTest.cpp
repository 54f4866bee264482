/*
 * Checks that CsvRecordStream reads a CSV of more than 2 MiB, given either as a file path or as
 * bytes in memory. It must detect the encoding, return each record with the line it starts on, and
 * stop with a message naming the line of a fault far into the file. trickyRecords builds the
 * expected records with their starting lines, and csvText turns them into CRLF-terminated CSV.
 * writeFile puts the bytes on disk, and readAll drains a stream by calling next until it returns
 * false. Each test then compares the records, encoding() and error() with what was built.
 */
#include "db/CsvTable.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::db;

namespace {

// One parsed record and the 1-based line on which it begins; next fills both members.
struct Record {
    qint64 line = 0;
    QStringList fields;
};

// Records whose lengths vary, so that the pieces a file is read in end at every kind of place: in a
// quoted field with a line break or a doubled quote, between CR and LF, inside a character (two, three
// and four bytes in UTF-8, a surrogate pair in UTF-16).
QList<Record> trickyRecords(int count)
{
    QList<Record> records;
    qint64 line = 1;
    for (int i = 0; i < count; ++i) {
        Record record;
        record.line = line;
        // i % 37 gives 0 to 36 filler characters, so record lengths drift by one character at a
        // time and the read pieces end at shifting offsets inside the records.
        const QString filler = QString(i % 37, u'x');
        // Five fields per record: the index, multibyte text with the filler, a field holding a
        // line break and double quotes (so csvText must quote it), an emoji (a surrogate pair in
        // UTF-16, four bytes in UTF-8), and an empty last field.
        record.fields << QStringLiteral("%1").arg(i) << QStringLiteral("轴承\u00e9磨损%1").arg(filler)
                      << QStringLiteral("第一行\n第二行 \"引\" %1").arg(i % 5) << QStringLiteral("😀%1").arg(i % 11)
                      << QString();
        ++line; // the line break inside the third field
        records << record;
        ++line;
    }
    return records;
}

// Quotes a field only when it holds a line break or a double quote, doubling each inner quote, and
// ends every record with CRLF, so the text matches the quoting the stream has to undo.
QString csvText(const QList<Record> &records)
{
    QString text;
    for (const Record &record : records) {
        QStringList quoted;
        for (const QString &field : record.fields)
            quoted << (field.contains(u'\n') || field.contains(u'"') ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"'
                                                                     : field);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

// Writes to log.csv in dir, truncating what an earlier case left there; EXPECT rather than ASSERT
// lets the test go on and show the reader's own error.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

// One Record is reused, and each append copies the fields and line that next just filled; the loop
// ends at the first false, at end of input or on an error.
QList<Record> readAll(CsvRecordStream &stream)
{
    QList<Record> records;
    Record record;
    while (stream.next(record.fields, record.line))
        records << record;
    return records;
}

} // namespace

TEST(CsvRecordStream, AFileOfManyPiecesReadsRecordForRecordInEveryEncoding)
{
    // ASSERT_GT below checks that every encoding of this text exceeds 2 MiB.
    const QList<Record> expected = trickyRecords(40000); // several MiB: many pieces
    const QString text = csvText(expected);
    // GB18030 can encode every Unicode character, the emoji included, so this case holds the same
    // text as the others.
    QStringEncoder gb18030("GB18030");
    // Each case pairs the bytes with the exact name encoding() must report; the byte order marks
    // are prefixed explicitly in front of the encoded text.
    const struct {
        const char *encoding;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8（带BOM）", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16LE（带BOM）", QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE)(text)},
        {"UTF-16BE（带BOM）", QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE)(text)},
        {"GB18030", gb18030(text)},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        // 2 << 20 is 2097152 bytes (2 MiB).
        ASSERT_GT(c.bytes.size(), 2 << 20);
        // Each case is read twice, from the file path with no bytes and from the bytes with an
        // empty path, so both forms of CsvSource pass the same checks.
        for (const CsvSource &source : {CsvSource{writeFile(dir, c.bytes), {}}, CsvSource{QString(), c.bytes}}) {
            CsvRecordStream stream(source);
            // fromUtf8 is needed because the expected names contain non-ASCII characters, and the
            // comparison is exact, suffix included.
            EXPECT_EQ(stream.encoding(), QString::fromUtf8(c.encoding));
            const QList<Record> read = readAll(stream);
            EXPECT_TRUE(stream.error().isEmpty()) << stream.error().toStdString();
            // ASSERT stops at the first mismatch, so one wrong split cannot produce tens of
            // thousands of failures; the streamed index names the record.
            ASSERT_EQ(read.size(), expected.size());
            for (qsizetype i = 0; i < read.size(); ++i) {
                ASSERT_EQ(read[i].fields, expected[i].fields) << i;
                ASSERT_EQ(read[i].line, expected[i].line) << i;
            }
        }
    }
}

TEST(CsvRecordStream, AFaultFarIntoTheFileRefusesItNamingItsLine)
{
    const QList<Record> records = trickyRecords(30000);
    const QString text = csvText(records);
    const qint64 lines = records.last().line + 2; // the line after the last record
    QStringEncoder gb18030("GB18030");
    // Each case appends an "ok" line and then one faulty line to valid text: a cut-off UTF-8
    // sequence, an invalid GB18030 pair, an unclosed quote, a field of kMaxFieldLength + 10
    // characters, or kMaxFields + 10 commas (kMaxFields + 11 fields).
    const struct {
        const char *name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"a bad byte in UTF-8", text.toUtf8() + "ok\nA01,\xE4\xB8,1\n",
         QStringLiteral("文件第%1行含有无法按UTF-8读取的字节，请另存为UTF-8或GB18030后再导入").arg(lines + 1)},
        {"a bad byte in GB18030", gb18030(text) + "ok\nA01,\x81\x20,1\n",
         QStringLiteral("文件第%1行含有无法按GB18030读取的字节，请另存为UTF-8或GB18030后再导入").arg(lines + 1)},
        {"a quote that never ends", text.toUtf8() + "ok\nA01,\"unterminated,1\nmore,rows\n",
         QStringLiteral("第%1行的引号没有结束：从这里到文件末尾都会被当作一个字段，文件未导入").arg(lines + 1)},
        {"an endless field", text.toUtf8() + "ok\n" + QByteArray(CsvRecordStream::kMaxFieldLength + 10, 'x') + "\n",
         QStringLiteral("第%1行的记录超过%2个字段或有超过%3个字符的字段，文件未导入")
             .arg(lines + 1)
             .arg(CsvRecordStream::kMaxFields)
             .arg(CsvRecordStream::kMaxFieldLength)},
        {"too many fields", text.toUtf8() + "ok\n" + QByteArray(CsvRecordStream::kMaxFields + 10, ',') + "\n",
         QStringLiteral("第%1行的记录超过%2个字段或有超过%3个字符的字段，文件未导入")
             .arg(lines + 1)
             .arg(CsvRecordStream::kMaxFields)
             .arg(CsvRecordStream::kMaxFieldLength)},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the file source is used, and readAll's records are discarded because the message
        // alone is checked.
        CsvRecordStream stream(CsvSource{writeFile(dir, c.bytes), {}});
        readAll(stream);
        // The message must match exactly, line number and limits included.
        EXPECT_EQ(stream.error(), c.error);
    }
}
