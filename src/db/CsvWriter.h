#pragma once

#include "db/WholeFile.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace quorin {

// One cell of a CSV line: a text, or a number a spreadsheet can sum.
struct CsvCell {
    QString value;
    bool isNumber = false;

    static CsvCell text(const QString &text) { return {text, false}; }
    // A number in its shown form ("37.5", "2", "-3"); a text that is not a plain decimal number is
    // written as text, so a stray unit or blank never slips past the formula guard.
    static CsvCell number(const QString &shown);
    // A stored value: integers and reals as numbers in their shown form, nulls empty, the rest text.
    static CsvCell fromValue(const QVariant &value);
};
using CsvRow = QList<CsvCell>;

// Texts as text cells (headings, captions).
CsvRow csvTextRow(const QStringList &texts);

// One cell as written (RFC 4180): a text that begins with =, +, -, @, a tab or a carriage return gets
// a leading apostrophe, so a spreadsheet shows it instead of running it as a formula; a cell with a
// comma, quote or line break goes in double quotes with quotes doubled. Numbers are written as they are.
QString csvField(const CsvCell &cell);
QString csvLine(const CsvRow &row); // the fields joined by commas, ending in CRLF

// Standard output for scripts has no byte order mark, so its first line is the header; a file for a
// spreadsheet starts with the UTF-8 mark, by which Excel reads it as UTF-8.
enum class CsvForm { Stream, Spreadsheet };

// Writes lines to a device as they come: nothing is held beyond the line being written.
class CsvWriter {
public:
    CsvWriter(QIODevice &device, CsvForm form);

    bool writeRow(const CsvRow &row);
    bool writeTextRow(const QStringList &texts) { return writeRow(csvTextRow(texts)); }

    // A row given cell by cell in UTF-8, for exports of a million rows: the same fields writeRow
    // writes, without a QString per cell, gathered into blocks instead of a write per line.
    // flush() (or the next writeRow) hands the gathered lines to the device.
    void addNull();
    void addInteger(qint64 value);       // as formatWholeNumber shows it
    void addReal(double value);          // as formatTotal shows it
    void addText(QByteArrayView utf8);   // valid UTF-8
    bool endRow();
    bool flush();

    // False once any byte could not be written.
    bool ok() const { return m_ok; }

private:
    void startCell();
    void addField(QByteArrayView utf8, bool isNumber);

    QIODevice &m_device;
    CsvForm m_form;
    bool m_started = false;
    bool m_ok = true;
    QByteArray m_pending;
    bool m_rowStarted = false;
};

// A spreadsheet file written whole or not at all: the file appears (or replaces an earlier one) only
// on commit, after every byte was written.
class CsvFile {
public:
    explicit CsvFile(const QString &path);
    // False with the reason ("无法写入文件：…") when the file cannot be created.
    bool open(QString &error);
    CsvWriter &writer() { return *m_writer; }
    bool commit(QString &error);
    void cancel(); // leaves any earlier file as it was

private:
    QString m_path;
    db::WholeFile m_file;
    std::unique_ptr<CsvWriter> m_writer;
};

// The message when a spreadsheet file could not be written.
QString csvFileError(const QString &path, const QString &reason);

// Writes a whole table (header and rows) to a file in the spreadsheet form; false with the reason.
bool writeCsvFile(const QString &path, const QStringList &header, const QList<CsvRow> &rows, QString &error);

} // namespace quorin
