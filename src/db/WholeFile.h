#pragma once

#include <QIODevice>
#include <QSaveFile>
#include <QString>

namespace quorin::db {

// An output file that is written whole or not at all. The bytes go to a temporary file beside the
// target (QSaveFile), which takes the target's name on commit; every write to that file is checked,
// so that a full disk or a size limit met half-way fails the commit instead of leaving a cut file
// (QSaveFile's own buffer can lose such a failure). Writers (CSV, a PDF writer, an image writer)
// write to it as to any device.
class WholeFile : public QIODevice {
public:
    explicit WholeFile(const QString &path);
    ~WholeFile() override;

    // Creates the temporary file; false with the reason in failureReason().
    bool open();
    // Puts the file in place; false (the target as it was) when any byte did not reach the file.
    bool commit();
    // Leaves the target as it was.
    void cancel();
    QString failureReason() const { return m_reason; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool drain();
    void fail(const QString &reason);

    QSaveFile m_file;
    QByteArray m_buffer;
    bool m_failed = false;
    QString m_reason;
};

} // namespace quorin::db
