#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace quorin::test {

// A poppler tool's output for a PDF (pdftotext / pdfinfo); nothing when the tool is not installed
// or fails.
inline std::optional<QString> popplerOutput(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline std::optional<QString> pdfText(const QString &pdf)
{
    return popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

// The "Pages:" line of pdfinfo; -1 when it cannot be read.
inline int pdfPageCount(const QString &pdf)
{
    const auto info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
    if (!info)
        return -1;
    for (const QString &line : info->split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

} // namespace quorin::test
