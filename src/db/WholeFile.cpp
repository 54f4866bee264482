/*
 * Collects every write in a memory buffer and passes it to the QSaveFile in pieces of at least 64
 * KiB (the last may be smaller), checking each underlying write. The first failure is kept with
 * its reason, and every later write then returns -1. The calls go open(), then the writes, then
 * commit() or cancel(); a WholeFile destroyed while still open cancels.
 */
#include "db/WholeFile.h"

namespace quorin::db {

namespace {
// This is 65536 bytes; smaller writes wait in the buffer until together they reach it.
constexpr qsizetype kChunk = 1 << 16;
}

WholeFile::WholeFile(const QString &path) : m_file(path) {}

WholeFile::~WholeFile()
{
    if (m_file.isOpen())
        cancel();
}

bool WholeFile::open()
{
    // Unbuffered: each chunk goes to the file at once and its failure is seen here.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_reason = m_file.errorString();
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void WholeFile::fail(const QString &reason)
{
    if (!m_failed)
        m_reason = reason;
    m_failed = true;
}

bool WholeFile::drain()
{
    const char *data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (!m_failed && left > 0) {
        const qint64 written = m_file.write(data, left);
        // A zero-byte write counts as a failure too, since the loop would otherwise spin on the
        // same bytes.
        if (written <= 0) {
            fail(m_file.errorString());
            break;
        }
        data += written;
        left -= written;
    }
    m_buffer.clear();
    return !m_failed;
}

qint64 WholeFile::writeData(const char *data, qint64 length)
{
    if (m_failed)
        return -1;
    m_buffer.append(data, length);
    if (m_buffer.size() >= kChunk && !drain())
        return -1;
    return length;
}

bool WholeFile::commit()
{
    drain();
    QIODevice::close();
    if (m_failed) {
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file
        return false;
    }
    if (!m_file.commit()) {
        fail(m_file.errorString());
        return false;
    }
    return true;
}

void WholeFile::cancel()
{
    m_buffer.clear();
    QIODevice::close();
    // After a commit the QSaveFile is already closed, so a later cancel only clears the buffer.
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();
    }
}

} // namespace quorin::db
