#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorin::db {

// Tables that departments keep in spreadsheets, saved as CSV: read the same way by every import.

// A row an import refuses: its line in the file and why, in the user's words.
struct CsvRowRefusal {
    qint64 line = 0;
    QString reason;
};

struct DecodedText {
    QString text;
    QString encoding; // "UTF-8", "UTF-8（带BOM）", "UTF-16LE（带BOM）", "UTF-16BE（带BOM）" or "GB18030"
    QString error;    // the file cannot be read whole in that encoding (no text then)
};
// A byte-order mark's encoding (UTF-8, UTF-16), valid UTF-8, or else GB18030 (what Chinese Excel
// saves). A byte that does not read in the encoding chosen refuses the file, naming the first line
// that holds one and the encoding; nothing is ever replaced by U+FFFD and stored. UTF-16 without
// its mark is refused as UTF-16.
DecodedText decodeCsvBytes(const QByteArray &bytes);

// One CSV record at a time: quoted fields may hold commas, quotes ("") and line breaks. A quote
// opens a quoted field only as the field's first character; elsewhere it is text, so that a stray
// quote cannot swallow the rest of the file.
class CsvRecordReader {
public:
    explicit CsvRecordReader(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The fields of the next record and the line it starts on.
    QStringList next(qint64 &startLine);
    // The line where a quoted field began that the file never closed; 0 when there is none.
    qint64 unterminatedQuoteLine() const { return m_unterminatedLine; }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_unterminatedLine = 0;
};

// The refusal of a file whose quoted field, begun on that line, never ends: everything after it
// would be one field.
QString unterminatedQuoteMessage(qint64 line);

bool isBlankCsvRecord(const QStringList &fields);

// A date as spreadsheets write it: yyyy-MM-dd, yyyy/M/d or yyyy年M月d日; an invalid date otherwise.
QDate parseCsvDate(const QString &text);

// A CSV file whose first record that is not blank names the columns, in any order.
struct CsvTable {
    struct Row {
        qint64 line = 0; // in the file, counting from 1
        QStringList fields;
    };
    QString encoding;
    QString fileError;       // "缺少列: …", "列名重复: …", "无法读取文件: …", bytes, quotes: no rows then
    QHash<QString, int> position; // heading -> field index, for the headings found
    QList<Row> rows;         // the records after the headings that are not blank

    // The field under a heading, trimmed; empty when the file has no such column or the row is short.
    QString field(const Row &row, const QString &heading) const;
    // True when the row reaches every column found.
    bool complete(const Row &row) const;
    int columnsNeeded() const;
};

// `required` headings must be there (else fileError); `optional` ones are used when present.
CsvTable parseCsvTable(const QByteArray &bytes, const QStringList &required, const QStringList &optional = {});
CsvTable readCsvTable(const QString &path, const QStringList &required, const QStringList &optional = {});

} // namespace quorin::db
