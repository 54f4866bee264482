/*
 * Turns cells into CSV text and writes it to a device, either a whole row at a time (csvLine,
 * writeRow) or cell by cell into a byte buffer handed over in 64 KiB blocks. Both paths apply the
 * same apostrophe guard and quoting. In the Spreadsheet form the first bytes a writer emits are
 * the UTF-8 byte-order mark, and m_started keeps it to once. CsvFile puts a writer on a WholeFile,
 * so the file appears only on commit, and writeCsvFile runs open, header, rows and commit in that
 * order.
 */
#include "db/CsvWriter.h"


#include "db/RecordSet.h"
#include "db/TextHelpers.h"

#include <QDir>

namespace quorin {

CsvCell CsvCell::number(const QString &shown)
{
    // isNumber holds only when isPlainNumberText accepts the text, so something like "37.5 kg" is
    // written as guarded text.
    return {shown, isPlainNumberText(QStringView(shown))};
}

CsvCell CsvCell::fromValue(const QVariant &value)
{
    // An invalid or null value becomes an empty text cell, which is an empty field.
    if (!value.isValid() || value.isNull())
        return text(QString());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        // The six numeric types are shown as displayText shows them, and number() still checks
        // that the result is plain.
        return number(db::RecordSet::displayText(value));
    default:
        return text(value.toString());
    }
}

CsvRow csvTextRow(const QStringList &texts)
{
    CsvRow row;
    row.reserve(texts.size());
    for (const QString &t : texts)
        row << CsvCell::text(t);
    return row;
}

QString csvField(const CsvCell &cell)
{
    QString field = cell.value;
    if (!cell.isNumber && !field.isEmpty()) {
        const QChar first = field.front();
        // A text "-3" is written '-3, so a spreadsheet shows it rather than computing it; the
        // number cell "-3" stays as it is.
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            field.prepend(u'\'');
    }
    // Quoting comes after the guard, so "=a,b" becomes "'=a,b" with the apostrophe inside the
    // quotes.
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
        field.replace(u'"', QStringLiteral("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QString csvLine(const CsvRow &row)
{
    QString line;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            line += u',';
        line += csvField(row[i]);
    }
    line += QStringLiteral("\r\n");
    return line;
}

CsvWriter::CsvWriter(QIODevice &device, CsvForm form) : m_device(device), m_form(form) {}

namespace {
// Gathered lines go to the device in blocks of this size.
constexpr qsizetype kBlockSize = 64 * 1024;

bool startsLikeFormula(char first)
{
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

bool needsQuotes(QByteArrayView utf8)
{
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}
} // namespace

void CsvWriter::startCell()
{
    // The mark goes before the first cell of the first row only; m_started never goes back to
    // false.
    if (!m_started && m_form == CsvForm::Spreadsheet)
        m_pending += QByteArray("\xEF\xBB\xBF");
    m_started = true;
    if (m_rowStarted)
        m_pending += ',';
    m_rowStarted = true;
}

void CsvWriter::addField(QByteArrayView utf8, bool isNumber)
{
    startCell();
    // Only the first byte is tested; every guarded character is ASCII, so a UTF-8 lead byte never
    // matches.
    const bool guard = !isNumber && !utf8.isEmpty() && startsLikeFormula(utf8.front());
    if (!needsQuotes(utf8)) {
        if (guard)
            m_pending += '\'';
        m_pending += utf8;
        return;
    }
    m_pending += '"';
    if (guard)
        m_pending += '\'';
    // Doubling byte by byte is enough: in UTF-8 the byte for a quote never appears inside a
    // multi-byte character.
    for (const char c : utf8) {
        if (c == '"')
            m_pending += '"';
        m_pending += c;
    }
    m_pending += '"';
}

void CsvWriter::addNull()
{
    startCell();
}

void CsvWriter::addInteger(qint64 value)
{
    char text[kNumberTextCapacity];
    addField(QByteArrayView(text, formatWholeNumberTo(text, value)), true);
}

void CsvWriter::addReal(double value)
{
    char text[kNumberTextCapacity];
    const QByteArrayView shown(text, formatTotalTo(text, value));
    // formatTotalTo may produce text that is not a plain number, which is then written as guarded
    // text.
    addField(shown, isPlainNumberText(shown)); // "inf" is no number a spreadsheet can sum
}

void CsvWriter::addText(QByteArrayView utf8)
{
    addField(utf8, false);
}

bool CsvWriter::endRow()
{
    // A row with no cells still goes through startCell, so the mark comes before it.
    if (!m_rowStarted)
        startCell(); // a row without cells is still a line
    m_pending += "\r\n";
    m_rowStarted = false;
    // Blocks go to the device only at row ends, so this path never hands over half a row.
    if (m_pending.size() >= kBlockSize)
        return flush();
    return m_ok;
}

bool CsvWriter::flush()
{
    if (!m_pending.isEmpty()) {
        // After one failed write, later blocks are dropped instead of being written after a gap.
        if (m_ok && m_device.write(m_pending) != m_pending.size())
            m_ok = false;
        m_pending.resize(0); // keeps its block for the next lines
    }
    return m_ok;
}

bool CsvWriter::writeRow(const CsvRow &row)
{
    // Cells gathered by addField must reach the device before this row, or the lines would come
    // out of order.
    flush();
    QByteArray bytes;
    if (!m_started && m_form == CsvForm::Spreadsheet)
        bytes = QByteArray("\xEF\xBB\xBF");
    m_started = true;
    bytes += csvLine(row).toUtf8();
    if (m_device.write(bytes) != bytes.size())
        m_ok = false;
    return m_ok;
}

CsvFile::CsvFile(const QString &path) : m_path(path), m_file(path) {}

bool CsvFile::open(QString &error)
{
    if (!m_file.open()) {
        error = csvFileError(m_path, m_file.failureReason());
        return false;
    }
    m_writer = std::make_unique<CsvWriter>(m_file, CsvForm::Spreadsheet);
    return true;
}

bool CsvFile::commit(QString &error)
{
    if (!m_writer || !m_writer->flush() || !m_file.commit()) {
        // Also runs when the writer was missing or flush failed, so the unfinished file is
        // discarded.
        m_file.cancel(); // when the commit was not even tried
        error = csvFileError(m_path, m_file.failureReason());
        return false;
    }
    return true;
}

void CsvFile::cancel()
{
    m_file.cancel();
}

QString csvFileError(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件：%1\n%2").arg(QDir::toNativeSeparators(path), reason);
}

bool writeCsvFile(const QString &path, const QStringList &header, const QList<CsvRow> &rows, QString &error)
{
    CsvFile file(path);
    if (!file.open(error))
        return false;
    file.writer().writeTextRow(header);
    for (const CsvRow &row : rows) {
        // Stops at the first failed row; commit then gets false from flush and reports the error.
        if (!file.writer().writeRow(row))
            break;
    }
    return file.commit(error);
}

} // namespace quorin
