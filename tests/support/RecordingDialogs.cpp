/*
 * Each dialog override appends an Entry of kind, title and text to entries, and the ones that
 * return a value pop the front of their reply list or give a fixed default once it is empty.
 * Installed hands a new RecordingDialogs to ui::Dialogs::install, keeps a raw pointer for the
 * test, and puts the previous service back when it is destroyed.
 */
#include "support/RecordingDialogs.h"

namespace quorin::test {

// The pointer is kept raw because the unique_ptr passed to install takes ownership; use it only
// while this guard is alive.
RecordingDialogs::Installed::Installed() : m_dialogs(new RecordingDialogs)
{
    m_previous = ui::Dialogs::install(std::unique_ptr<ui::Dialogs>(m_dialogs));
}

RecordingDialogs::Installed::~Installed()
{
    ui::Dialogs::install(std::move(m_previous));
}

void RecordingDialogs::warning(QWidget *, const QString &text)
{
    entries.append({QStringLiteral("warning"), QStringLiteral("警告"), text});
}

void RecordingDialogs::message(QWidget *, const QString &text)
{
    entries.append({QStringLiteral("message"), QStringLiteral("Quorin"), text});
}

bool RecordingDialogs::confirm(QWidget *, const QString &text)
{
    entries.append({QStringLiteral("confirm"), QStringLiteral("Quorin"), text});
    // Replies are consumed in order: with confirmReplies {true, false}, the first confirm answers
    // yes, the second no, and each later one no.
    return confirmReplies.isEmpty() ? false : confirmReplies.takeFirst();
}

QString RecordingDialogs::inputText(QWidget *, const QString &title, const QString &prompt)
{
    entries.append({QStringLiteral("input"), title, prompt});
    return inputReplies.isEmpty() ? QStringLiteral("0") : inputReplies.takeFirst();
}

QString RecordingDialogs::saveFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    entries.append({QStringLiteral("save"), caption, QString()});
    return saveReplies.isEmpty() ? QString() : saveReplies.takeFirst();
}

QString RecordingDialogs::openFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    entries.append({QStringLiteral("open"), caption, QString()});
    return openReplies.isEmpty() ? QString() : openReplies.takeFirst();
}

QStringList RecordingDialogs::texts() const
{
    QStringList result;
    for (const Entry &entry : entries)
        result << entry.text;
    return result;
}

} // namespace quorin::test
