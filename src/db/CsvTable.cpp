/*
 * Reads CSV text from a file or from memory, finds its encoding and splits it into records.
 * CsvRecordStream::Input hands out byte pieces that end at a line break (or on an even UTF-16
 * boundary); chooseEncoding reads the whole source once to pick a decoder and then rewinds;
 * readDecoded and refill decode piece by piece into m_text, from which next parses one record at a
 * time, counting lines and tracking quotes. readCsvHeadings takes the first non-blank record as
 * headings and maps each wanted name to its column; parseCsvTable then gathers the non-blank
 * records that follow. Once m_error is set, next returns false at every call, and parseCsvTable
 * discards whatever it gathered.
 */
#include "db/CsvTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace quorin::db {

namespace {

// The first line (counting from 1) whose bytes the decoder cannot read; 0 when every line reads.
// Lines are split at the byte 0x0A, which is never part of another character in UTF-8 or GB18030.
qint64 firstUndecodableLine(const QByteArray &bytes, const char *encoding)
{
    // Each line gets a fresh decoder, so an error in one line cannot carry into the next; a
    // trailing line break ends the loop without counting an empty extra line.
    qint64 line = 1;
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QStringDecoder decoder(encoding);
        const QString ignored = decoder(QByteArrayView(bytes).sliced(start, end - start));
        if (decoder.hasError())
            return line;
        start = end + 1;
    }
    return 0;
}

// How much of the bytes reads as UTF-8: its multi-byte characters, and the bytes that belong to none.
// A UTF-8 file with a few damaged bytes has far more of the first; GB18030 text far more of the second.
struct Utf8Census {
    qint64 characters = 0;
    qint64 strays = 0;
};

// Bytes below 0x80 count in neither tally. Example: C3 A9 is one whole two-byte sequence and
// counts as a character; C3 41 is not, so C3 counts as a stray and 41 is then read as a one-byte
// character.
Utf8Census utf8Census(const QByteArray &bytes)
{
    Utf8Census census;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        int length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        // A lead byte outside the ranges above (a continuation byte, C0, C1, F5 to FF) leaves
        // length at 0 and so is a stray; so is a sequence cut off by the end of the bytes.
        bool whole = length > 0 && i + length <= size;
        for (int k = 1; whole && k < length; ++k)
            whole = (data[i + k] & 0xC0) == 0x80;
        if (!whole) {
            ++census.strays;
            ++i;
            continue;
        }
        if (length > 1)
            ++census.characters;
        i += length;
    }
    return census;
}

// UTF-16 without a byte order mark: many zero bytes, where text of the other encodings has none.
bool looksLikeUtf16(const QByteArray &bytes)
{
    // Only the first 4096 bytes are looked at. At least a quarter of them must be zero: ASCII text
    // stored as UTF-16 has a zero in every other byte, about half. Example: 100 bytes with 30
    // zeros gives 120 >= 100, so it counts as UTF-16; fewer than four bytes never do.
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096));
    return head.size() >= 4 && head.count('\0') * 4 >= head.size();
}

QString undecodableMessage(qint64 line, const QString &encoding)
{
    return QStringLiteral("文件第%1行含有无法按%2读取的字节，请另存为UTF-8或GB18030后再导入").arg(line).arg(encoding);
}

// One mebibyte read at a time; a piece grows past this only while no line break has been found.
constexpr qsizetype kPieceBytes = 1 << 20;

} // namespace

// The bytes of the file, in pieces: whole lines for UTF-8 and GB18030 (so that a piece never cuts a
// character and a bad byte's line can be named), an even count for UTF-16.
struct CsvRecordStream::Input {
    QFile file;
    QByteArray bytes; // the source in memory, or
    bool inMemory = false;
    qsizetype offset = 0; // in `bytes`
    qsizetype start = 0;  // where the text begins (after a byte-order mark)
    QByteArray carried;   // read but not yet given out
    bool utf16 = false;
    bool bigEndian = false;
    const char *decoderName = "UTF-8";
    // Updated by the callers (chooseEncoding, readDecoded), not by nextPiece; readDecoded never
    // counts UTF-16 text, whose line breaks are not single 0x0A bytes.
    qint64 linesGiven = 0; // line breaks in the pieces given out so far

    QByteArray readRaw(qsizetype size)
    {
        // mid past the end of `bytes` gives an empty array, which nextPiece takes as the end of
        // the input.
        if (inMemory) {
            const QByteArray piece = bytes.mid(offset, size);
            offset += piece.size();
            return piece;
        }
        return file.read(size);
    }
    bool rewind()
    {
        // Clearing carried and the line count lets the second pass, reading the records, start
        // from the first text byte as if nothing had been read.
        carried.clear();
        linesGiven = 0;
        if (inMemory) {
            offset = start;
            return true;
        }
        return file.seek(start);
    }
    // The next piece; empty at the end. A line longer than a piece makes the piece that long.
    QByteArray nextPiece()
    {
        QByteArray piece = carried;
        carried.clear();
        for (;;) {
            const QByteArray more = readRaw(kPieceBytes);
            piece += more;
            if (more.isEmpty())
                return piece;
            if (utf16) {
                // Even, and never between the halves of a surrogate pair.
                qsizetype keep = piece.size() & ~qsizetype(1);
                if (keep >= 2) {
                    const auto *last = reinterpret_cast<const unsigned char *>(piece.constData() + keep - 2);
                    const unsigned unit = bigEndian ? (last[0] << 8 | last[1]) : (last[1] << 8 | last[0]);
                    if (unit >= 0xD800 && unit <= 0xDBFF)
                        keep -= 2;
                }
                // Nothing whole yet (for instance a lone high surrogate): read more before giving
                // out a piece.
                if (keep == 0)
                    continue;
                carried = piece.mid(keep);
                piece.truncate(keep);
                return piece;
            }
            // The bytes after the last line break are carried to the next piece; with no break yet
            // another mebibyte is joined on. At the end of the input the rest is given out even
            // without a final break.
            const qsizetype lastBreak = piece.lastIndexOf('\n');
            if (lastBreak < 0)
                continue;
            carried = piece.mid(lastBreak + 1);
            piece.truncate(lastBreak + 1);
            return piece;
        }
    }
};

CsvRecordStream::CsvRecordStream(const CsvSource &source) : m_input(std::make_unique<Input>())
{
    // An empty path means the bytes are the source.
    if (source.path.isEmpty()) {
        m_input->inMemory = true;
        m_input->bytes = source.bytes;
    } else {
        m_input->file.setFileName(source.path);
        if (!m_input->file.open(QIODevice::ReadOnly)) {
            // A file that will not open gets no encoding choice; m_error makes next return false
            // from the first call.
            m_error = QStringLiteral("无法读取文件: %1").arg(m_input->file.errorString());
            return;
        }
    }
    chooseEncoding();
}

CsvRecordStream::~CsvRecordStream() = default;

bool CsvRecordStream::chooseEncoding()
{
    Input &in = *m_input;
    // peek leaves the file position at 0, so the first pass below still reads from the start.
    const QByteArray head = in.inMemory ? in.bytes.left(4096) : in.file.peek(4096);
    struct Marked {
        const char *mark;
        bool utf16;
        bool bigEndian;
        const char *name;
    };
    for (const Marked &marked : {Marked{"\xEF\xBB\xBF", false, false, "UTF-8"}, Marked{"\xFF\xFE", true, false, "UTF-16LE"},
                                 Marked{"\xFE\xFF", true, true, "UTF-16BE"}}) {
        if (!head.startsWith(marked.mark))
            continue;
        // start passes over the mark, so neither the decoder nor the first record ever sees it. No
        // validity pre-pass is made for these: bad bytes show up as the records are read.
        in.start = qstrlen(marked.mark);
        in.utf16 = marked.utf16;
        in.bigEndian = marked.bigEndian;
        in.decoderName = marked.name;
        m_encoding = QStringLiteral("%1（带BOM）").arg(QLatin1String(marked.name));
        return in.rewind();
    }
    if (looksLikeUtf16(head)) {
        m_encoding = QStringLiteral("UTF-16");
        // Refused rather than guessed: without a mark the byte order of each unit is unknown.
        m_error = QStringLiteral("文件是没有字节顺序标记（BOM）的UTF-16编码，无法确定字节顺序；请另存为带BOM的UTF-16、UTF-8或GB18030后再导入");
        return false;
    }
    // Read through once: valid UTF-8 throughout, or not.
    Utf8Census census;
    qint64 firstBadLine = 0;
    // A stateless decoder per piece works because pieces end at line breaks, which cut no
    // character. From the first piece that fails, the census counts that piece and every later
    // one; the pieces before it were valid UTF-8.
    for (QByteArray piece = in.nextPiece(); !piece.isEmpty(); piece = in.nextPiece()) {
        if (firstBadLine == 0) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            const QString ignored = utf8(piece);
            if (utf8.hasError())
                firstBadLine = in.linesGiven + firstUndecodableLine(piece, "UTF-8");
        }
        in.linesGiven += piece.count('\n');
        if (firstBadLine > 0) {
            const Utf8Census part = utf8Census(piece);
            census.characters += part.characters;
            census.strays += part.strays;
        }
    }
    if (!in.inMemory && in.file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("无法读取文件: %1").arg(in.file.errorString());
        return false;
    }
    if (firstBadLine == 0) {
        m_encoding = QStringLiteral("UTF-8");
        return in.rewind();
    }
    // Example: 500 multi-byte characters against 3 strays is reported as damaged UTF-8 at
    // firstBadLine; 10 against 800 is taken as GB18030. A tie goes to GB18030.
    if (census.characters > census.strays) {
        // UTF-8 with a few damaged bytes would read as GB18030 without complaint, and wrong.
        m_encoding = QStringLiteral("UTF-8");
        m_error = undecodableMessage(firstBadLine, m_encoding);
        return false;
    }
    // Not UTF-8: what Chinese Excel saves, and every byte of it must read as such (checked piece by
    // piece as the records are read).
    in.decoderName = "GB18030";
    m_encoding = QStringLiteral("GB18030");
    return in.rewind();
}

bool CsvRecordStream::readDecoded(QString &text)
{
    Input &in = *m_input;
    const QByteArray piece = in.nextPiece();
    if (!in.inMemory && in.file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("无法读取文件: %1").arg(in.file.errorString());
        return false;
    }
    if (piece.isEmpty())
        return false;
    // A U+FEFF at the start of a piece is text: the mark itself was passed over at opening.
    QStringDecoder decoder(in.decoderName, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = decoder(piece);
    if (decoder.hasError()) {
        // For UTF-16 no line is named: lines are not counted there.
        if (in.utf16)
            m_error = QStringLiteral("文件是%1编码，但其中有无法读取的字节").arg(m_encoding);
        else
            m_error = undecodableMessage(in.linesGiven + firstUndecodableLine(piece, in.decoderName), m_encoding);
        return false;
    }
    if (!in.utf16)
        in.linesGiven += piece.count('\n');
    return true;
}

bool CsvRecordStream::refill()
{
    if (!m_error.isEmpty())
        return false;
    QString more;
    if (!readDecoded(more))
        return false;
    // The unread tail of m_text is kept in front of the new text, so a record that runs across
    // pieces, such as a quoted field holding line breaks, is parsed as one.
    if (m_pos >= m_text.size())
        m_text = std::move(more);
    else
        m_text = m_text.sliced(m_pos) + more;
    m_pos = 0;
    return true;
}

QString unterminatedQuoteMessage(qint64 line)
{
    return QStringLiteral("第%1行的引号没有结束：从这里到文件末尾都会被当作一个字段，文件未导入").arg(line);
}

bool CsvRecordStream::next(QStringList &fields, qint64 &startLine)
{
    fields.clear();
    // startLine is the line the record begins on; a quoted field with line breaks moves m_line on,
    // so the next record starts later.
    if (!m_error.isEmpty() || (m_pos >= m_text.size() && !refill()))
        return false;
    startLine = m_line;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    qint64 quoteLine = 0;
    // more() may call refill, which can set m_error; the check after the loop tells an error apart
    // from the plain end of the text.
    const auto more = [this] { return m_pos < m_text.size() || refill(); };
    const auto tooLong = [&] {
        m_error = QStringLiteral("第%1行的记录超过%2个字段或有超过%3个字符的字段，文件未导入")
                      .arg(startLine)
                      .arg(kMaxFields)
                      .arg(kMaxFieldLength);
        return false;
    };
    while (more()) {
        const QChar c = m_text.at(m_pos++);
        if (quoted) {
            if (c == u'"') {
                // "" inside quotes is one literal quote; a single quote closes quoting, and any
                // characters after it join the same field, so "ab"c reads as abc.
                if (more() && m_text.at(m_pos) == u'"') {
                    field += u'"';
                    ++m_pos;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++m_line;
                field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = m_line;
        } else if (c == u',') {
            // The field count is checked at each comma and the field length after each character,
            // so a huge record fails before it is all in memory.
            if (fields.size() >= kMaxFields)
                return tooLong();
            fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF, a lone LF and a lone CR each end a record.
            if (c == u'\r' && more() && m_text.at(m_pos) == u'\n')
                ++m_pos;
            ++m_line;
            break;
        } else {
            field += c;
            fieldStarted = true;
        }
        if (field.size() > kMaxFieldLength)
            return tooLong();
    }
    if (!m_error.isEmpty())
        return false;
    if (quoted) {
        m_error = unterminatedQuoteMessage(quoteLine);
        return false;
    }
    // The last field is added even when the text ends without a line break. Example: "a,b"
    // followed by a line break gives a and b; an empty line gives one empty field, which
    // isBlankCsvRecord treats as blank.
    fields << field;
    return true;
}

bool isBlankCsvRecord(const QStringList &fields)
{
    // An empty list counts as blank as well, which starts the reading loop in readCsvHeadings.
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString &f) { return f.trimmed().isEmpty(); });
}

QString CsvTable::field(const Row &row, const QString &heading) const
{
    // A heading that is not known and a row too short for its column both give an empty string, so
    // callers cannot tell missing from empty.
    const auto found = position.constFind(heading);
    if (found == position.constEnd() || *found >= row.fields.size())
        return {};
    return row.fields.at(*found).trimmed();
}

int CsvTable::columnsNeeded() const
{
    // One past the highest known column: positions 0 and 3 need 4 fields; no headings need 0.
    int needed = 0;
    for (const int at : position)
        needed = std::max(needed, at + 1);
    return needed;
}

bool CsvTable::complete(const Row &row) const
{
    return row.fields.size() >= columnsNeeded();
}

QDate parseCsvDate(const QString &text)
{
    // A four-digit year, then month and day of one or two digits, joined by hyphens, by slashes,
    // or by the year, month and day characters.
    static const QRegularExpression forms(
        QStringLiteral("^(\\d{4})(?:-(\\d{1,2})-(\\d{1,2})|/(\\d{1,2})/(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)$"));
    const QRegularExpressionMatch match = forms.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // Only one alternative matched, so the pair of groups it filled (2 and 3, 4 and 5, or 6 and 7)
    // gives the month and the day; an impossible month or day yields an invalid QDate.
    for (int first : {2, 4, 6}) {
        if (match.capturedLength(first) > 0)
            return QDate(match.captured(1).toInt(), match.captured(first).toInt(), match.captured(first + 1).toInt());
    }
    return {};
}

CsvHeadings readCsvHeadings(CsvRecordStream &stream, const QStringList &required, const QStringList &optional)
{
    CsvHeadings found;
    qint64 line = 0;
    QStringList headings;
    // Blank records before the headings are skipped; a source with no non-blank record ends with
    // blank headings, and every required one is then reported missing.
    while (isBlankCsvRecord(headings) && stream.next(headings, line)) {
    }
    if (!stream.error().isEmpty()) {
        found.error = stream.error();
        return found;
    }
    QStringList missing;
    // Headings are compared after trimming. A name found twice is an error even when it is
    // optional; columns whose names are not asked for are ignored.
    for (const QString &heading : required + optional) {
        int at = -1;
        for (int i = 0; i < headings.size(); ++i) {
            if (headings.at(i).trimmed() != heading)
                continue;
            if (at >= 0) {
                found.error = QStringLiteral("列名重复: %1").arg(heading);
                found.position.clear();
                return found;
            }
            at = i;
        }
        if (at >= 0)
            found.position.insert(heading, at);
        else if (required.contains(heading))
            missing << heading;
    }
    if (!missing.isEmpty()) {
        found.error = QStringLiteral("缺少列: %1").arg(missing.join(QStringLiteral("、")));
        found.position.clear();
    }
    return found;
}

CsvTable parseCsvTable(const CsvSource &source, const QStringList &required, const QStringList &optional)
{
    CsvTable table;
    CsvRecordStream stream(source);
    // Set before the headings are read, so the encoding is reported even when the file fails.
    table.encoding = stream.encoding();
    CsvHeadings headings = readCsvHeadings(stream, required, optional);
    if (!headings.error.isEmpty()) {
        table.fileError = headings.error;
        return table;
    }
    table.position = std::move(headings.position);
    qint64 line = 0;
    QStringList fields;
    // Each row keeps the line its record started on, for the caller's messages; blank records are
    // dropped.
    while (stream.next(fields, line)) {
        if (!isBlankCsvRecord(fields))
            table.rows.push_back({line, fields});
    }
    if (!stream.error().isEmpty()) {
        // On any stream error the table holds no rows and no columns, only fileError, so nothing
        // of a partly read file is used.
        table.rows.clear();
        table.position.clear();
        table.fileError = stream.error();
    }
    return table;
}

CsvTable parseCsvTable(const QByteArray &bytes, const QStringList &required, const QStringList &optional)
{
    // The empty path makes the stream read `bytes` instead of a file.
    return parseCsvTable(CsvSource{QString(), bytes}, required, optional);
}

CsvTable readCsvTable(const QString &path, const QStringList &required, const QStringList &optional)
{
    return parseCsvTable(CsvSource{path, QByteArray()}, required, optional);
}

} // namespace quorin::db
