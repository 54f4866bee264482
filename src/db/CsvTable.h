#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorin::db {

// Tables that departments keep in spreadsheets, saved as CSV: read the same way by every import.

// A row an import refuses: its line in the file and why, in the user's words.
struct CsvRowRefusal {
    qint64 line = 0;
    QString reason;
};

// Where a CSV file is read from: a file on disk, read in pieces so that a file of any size takes the
// same memory, or bytes already in memory.
struct CsvSource {
    QString path;     // a file; when empty, `bytes`
    QByteArray bytes;
};

// The records of a CSV file, one at a time, in constant memory. The encoding: a byte-order mark's
// (UTF-8, UTF-16), valid UTF-8, or else GB18030 (what Chinese Excel saves); a file without a mark is
// read once through to choose. A byte that does not read in the encoding chosen refuses the file,
// naming the first line that holds one and the encoding; nothing is ever replaced by U+FFFD and
// stored. UTF-16 without its mark is refused as UTF-16.
// Quoted fields may hold commas, quotes ("") and line breaks. A quote opens a quoted field only as
// the field's first character; elsewhere it is text, so that a stray quote cannot swallow the rest
// of the file, and a quoted field that never ends refuses the file naming the line where it began.
class CsvRecordStream {
public:
    explicit CsvRecordStream(const CsvSource &source);
    ~CsvRecordStream();
    CsvRecordStream(const CsvRecordStream &) = delete;
    CsvRecordStream &operator=(const CsvRecordStream &) = delete;

    // "UTF-8", "UTF-8（带BOM）", "UTF-16LE（带BOM）", "UTF-16BE（带BOM）" or "GB18030"
    const QString &encoding() const { return m_encoding; }
    // Why the file cannot be read (whole): empty while all is well. Set at opening or by next().
    const QString &error() const { return m_error; }
    // The fields of the next record and the line it starts on; false at the end of the file and at
    // an error (error() says which).
    bool next(QStringList &fields, qint64 &startLine);

    // Longest field and most fields in one record a file may have.
    static constexpr qsizetype kMaxFieldLength = 1 << 20;
    static constexpr qsizetype kMaxFields = 4096;

private:
    struct Input;
    bool refill();
    bool readDecoded(QString &text);
    bool chooseEncoding();

    std::unique_ptr<Input> m_input;
    QString m_encoding;
    QString m_error;
    QString m_text;     // decoded text not read yet starts at m_pos
    qsizetype m_pos = 0;
    qint64 m_line = 1;  // of the next character
};

// The refusal of a file whose quoted field, begun on that line, never ends: everything after it
// would be one field.
QString unterminatedQuoteMessage(qint64 line);

bool isBlankCsvRecord(const QStringList &fields);

// A date as spreadsheets write it: yyyy-MM-dd, yyyy/M/d or yyyy年M月d日; an invalid date otherwise.
QDate parseCsvDate(const QString &text);

// The first record that is not blank names the columns, in any order: where each heading is.
// `required` headings must be there; `optional` ones are found when present. The error says what
// is wrong ("缺少列: …", "列名重复: …", or why the file cannot be read); no positions then.
struct CsvHeadings {
    QHash<QString, int> position;
    QString error;
};
CsvHeadings readCsvHeadings(CsvRecordStream &stream, const QStringList &required, const QStringList &optional = {});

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
CsvTable parseCsvTable(const CsvSource &source, const QStringList &required, const QStringList &optional = {});
CsvTable parseCsvTable(const QByteArray &bytes, const QStringList &required, const QStringList &optional = {});
CsvTable readCsvTable(const QString &path, const QStringList &required, const QStringList &optional = {});

} // namespace quorin::db
