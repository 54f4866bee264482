#include "db/CsvWriter.h"


#include "db/RecordSet.h"

#include <QDir>
#include <QRegularExpression>

namespace quorin {

CsvCell CsvCell::number(const QString &shown)
{
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return {shown, plainNumber.match(shown).hasMatch()};
}

CsvCell CsvCell::fromValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return text(QString());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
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
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            field.prepend(u'\'');
    }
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

bool CsvWriter::writeRow(const CsvRow &row)
{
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
    if (!m_writer || !m_writer->ok() || !m_file.commit()) {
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
        if (!file.writer().writeRow(row))
            break;
    }
    return file.commit(error);
}

} // namespace quorin
