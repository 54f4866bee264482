#pragma once

#include "db/CsvWriter.h"

#include <QFile>
#include <QString>

#include <memory>

namespace quorin::cli {

// Where the table goes: standard output as it is produced, or a spreadsheet file written whole.
class TableOutput {
public:
    explicit TableOutput(const QString &path);
    // False (the reason printed) when the file cannot be created.
    bool open();
    CsvWriter &writer() { return m_file ? m_file->writer() : *m_streamWriter; }
    // The exit code once the table is written; a file is committed only now.
    int finish();
    // A statement failed: no file appears, an earlier one stays.
    void abandon();

private:
    QString m_path;
    QFile m_stdout;
    std::unique_ptr<CsvWriter> m_streamWriter;
    std::unique_ptr<CsvFile> m_file;
};

} // namespace quorin::cli
