/*
 * Sends a CSV table either straight to standard output through a stream-form writer or into a
 * CsvFile that is committed only at the end. An empty path picks standard output. Callers open,
 * write through writer(), then call finish or abandon.
 */
#include "cli/TableOutput.h"

#include "cli/CliSupport.h"

#include <cstdio>

namespace quorin::cli {

TableOutput::TableOutput(const QString &path) : m_path(path)
{
    if (m_path.isEmpty()) {
        m_stdout.open(stdout, QIODevice::WriteOnly);
        m_streamWriter = std::make_unique<CsvWriter>(m_stdout, CsvForm::Stream);
    } else {
        m_file = std::make_unique<CsvFile>(m_path);
    }
}

bool TableOutput::open()
{
    QString error;
    // Only a file can fail to open; standard output needs no preparation, so open always succeeds
    // for it.
    if (m_file && !m_file->open(error)) {
        printError(error);
        return false;
    }
    return true;
}

int TableOutput::finish()
{
    if (!m_file) {
        const bool written = m_streamWriter->flush();
        m_stdout.flush();
        return written ? kExitOk : kExitFileError;
    }
    QString error;
    if (!m_file->commit(error)) {
        printError(error);
        return kExitFileError;
    }
    return kExitOk;
}

void TableOutput::abandon()
{
    if (m_file) {
        m_file->cancel();
    } else {
        m_streamWriter->flush();
        m_stdout.flush();
    }
}

} // namespace quorin::cli
