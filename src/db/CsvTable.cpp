#include "db/CsvTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace quorin::db {

DecodedText decodeCsvBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return {utf8(bytes.mid(3)), QStringLiteral("UTF-8（带BOM）")};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return {text, QStringLiteral("UTF-8")};
    QStringDecoder gb18030("GB18030");
    return {gb18030(bytes), QStringLiteral("GB18030")};
}

QStringList CsvRecordReader::next(qint64 &startLine)
{
    startLine = m_line;
    QStringList fields;
    QString field;
    bool quoted = false;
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
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && m_pos < m_text.size() && m_text.at(m_pos) == u'\n')
                ++m_pos;
            ++m_line;
            break;
        } else {
            field += c;
        }
    }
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
