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
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096));
    return head.size() >= 4 && head.count('\0') * 4 >= head.size();
}

DecodedText undecodable(qint64 line, const QString &encoding)
{
    DecodedText refused;
    refused.encoding = encoding;
    refused.error = QStringLiteral("文件第%1行含有无法按%2读取的字节，请另存为UTF-8或GB18030后再导入").arg(line).arg(encoding);
    return refused;
}

} // namespace

DecodedText decodeCsvBytes(const QByteArray &bytes)
{
    struct Marked {
        const char *mark;
        QStringConverter::Encoding encoding;
        const char *name;
    };
    for (const Marked &marked : {Marked{"\xEF\xBB\xBF", QStringConverter::Utf8, "UTF-8"},
                                 Marked{"\xFF\xFE", QStringConverter::Utf16LE, "UTF-16LE"},
                                 Marked{"\xFE\xFF", QStringConverter::Utf16BE, "UTF-16BE"}}) {
        if (!bytes.startsWith(marked.mark))
            continue;
        const QByteArray body = bytes.mid(qstrlen(marked.mark));
        const QString encoding = QStringLiteral("%1（带BOM）").arg(QLatin1String(marked.name));
        QStringDecoder decoder(marked.encoding, QStringDecoder::Flag::Stateless);
        const QString text = decoder(body);
        if (!decoder.hasError())
            return {text, encoding, {}};
        if (marked.encoding != QStringConverter::Utf8) {
            DecodedText refused;
            refused.encoding = encoding;
            refused.error = QStringLiteral("文件是%1编码，但其中有无法读取的字节").arg(encoding);
            return refused;
        }
        return undecodable(firstUndecodableLine(body, "UTF-8"), encoding);
    }
    if (looksLikeUtf16(bytes)) {
        DecodedText refused;
        refused.encoding = QStringLiteral("UTF-16");
        refused.error = QStringLiteral("文件是没有字节顺序标记（BOM）的UTF-16编码，无法确定字节顺序；请另存为带BOM的UTF-16、UTF-8或GB18030后再导入");
        return refused;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return {text, QStringLiteral("UTF-8"), {}};
    // UTF-8 with a few damaged bytes would read as GB18030 without complaint, and wrong.
    const Utf8Census census = utf8Census(bytes);
    if (census.characters > census.strays)
        return undecodable(firstUndecodableLine(bytes, "UTF-8"), QStringLiteral("UTF-8"));
    // Not UTF-8: what Chinese Excel saves, and every byte of it must read as such.
    QStringDecoder gb18030("GB18030");
    text = gb18030(bytes);
    if (!gb18030.hasError())
        return {text, QStringLiteral("GB18030"), {}};
    return undecodable(firstUndecodableLine(bytes, "GB18030"), QStringLiteral("GB18030"));
}

QString unterminatedQuoteMessage(qint64 line)
{
    return QStringLiteral("第%1行的引号没有结束：从这里到文件末尾都会被当作一个字段，文件未导入").arg(line);
}

QStringList CsvRecordReader::next(qint64 &startLine)
{
    startLine = m_line;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    qint64 quoteLine = 0;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos++);
        if (quoted) {
            if (c == u'"') {
                if (m_pos < m_text.size() && m_text.at(m_pos) == u'"') {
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
            fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && m_pos < m_text.size() && m_text.at(m_pos) == u'\n')
                ++m_pos;
            ++m_line;
            break;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted && m_unterminatedLine == 0)
        m_unterminatedLine = quoteLine;
    fields << field;
    return fields;
}

bool isBlankCsvRecord(const QStringList &fields)
{
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString &f) { return f.trimmed().isEmpty(); });
}

QString CsvTable::field(const Row &row, const QString &heading) const
{
    const auto found = position.constFind(heading);
    if (found == position.constEnd() || *found >= row.fields.size())
        return {};
    return row.fields.at(*found).trimmed();
}

int CsvTable::columnsNeeded() const
{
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
    static const QRegularExpression forms(
        QStringLiteral("^(\\d{4})(?:-(\\d{1,2})-(\\d{1,2})|/(\\d{1,2})/(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)$"));
    const QRegularExpressionMatch match = forms.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    for (int first : {2, 4, 6}) {
        if (match.capturedLength(first) > 0)
            return QDate(match.captured(1).toInt(), match.captured(first).toInt(), match.captured(first + 1).toInt());
    }
    return {};
}

CsvTable parseCsvTable(const QByteArray &bytes, const QStringList &required, const QStringList &optional)
{
    CsvTable table;
    const DecodedText decoded = decodeCsvBytes(bytes);
    table.encoding = decoded.encoding;
    if (!decoded.error.isEmpty()) {
        table.fileError = decoded.error;
        return table;
    }
    CsvRecordReader reader(decoded.text);
    qint64 line = 0;
    QStringList headings;
    while (!reader.atEnd() && isBlankCsvRecord(headings))
        headings = reader.next(line);
    QStringList missing;
    for (const QString &heading : required + optional) {
        int at = -1;
        for (int i = 0; i < headings.size(); ++i) {
            if (headings.at(i).trimmed() != heading)
                continue;
            if (at >= 0) {
                table.fileError = QStringLiteral("列名重复: %1").arg(heading);
                return table;
            }
            at = i;
        }
        if (at >= 0)
            table.position.insert(heading, at);
        else if (required.contains(heading))
            missing << heading;
    }
    if (!missing.isEmpty()) {
        table.fileError = QStringLiteral("缺少列: %1").arg(missing.join(QStringLiteral("、")));
        table.position.clear();
        return table;
    }
    while (!reader.atEnd()) {
        QStringList fields = reader.next(line);
        if (!isBlankCsvRecord(fields))
            table.rows.push_back({line, std::move(fields)});
    }
    if (reader.unterminatedQuoteLine() > 0) {
        table.rows.clear();
        table.position.clear();
        table.fileError = unterminatedQuoteMessage(reader.unterminatedQuoteLine());
    }
    return table;
}

CsvTable readCsvTable(const QString &path, const QStringList &required, const QStringList &optional)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CsvTable table;
        table.fileError = QStringLiteral("无法读取文件: %1").arg(file.errorString());
        return table;
    }
    return parseCsvTable(file.readAll(), required, optional);
}

} // namespace quorin::db
