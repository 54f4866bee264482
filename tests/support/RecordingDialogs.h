#pragma once

#include "widgets/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorin::test {

// Replaces the dialogs service for a test: records every dialog and answers from scripted replies.
class RecordingDialogs : public ui::Dialogs {
public:
    struct Entry {
        QString kind; // "warning", "message", "confirm", "input", "save", "open"
        QString title;
        QString text;
    };

    // Installs itself for the life of the returned guard.
    class Installed {
    public:
        Installed();
        ~Installed();
        RecordingDialogs &operator*() { return *m_dialogs; }
        RecordingDialogs *operator->() { return m_dialogs; }

    private:
        RecordingDialogs *m_dialogs;
        std::unique_ptr<ui::Dialogs> m_previous;
    };

    void warning(QWidget *parent, const QString &text) override;
    void message(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    QString inputText(QWidget *parent, const QString &title, const QString &prompt) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggestedPath,
                         const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;

    QList<Entry> entries;
    // Scripted replies, taken from the front; defaults when empty: input "0" (the untouched
    // field), confirm No, save cancelled.
    QStringList inputReplies;
    QList<bool> confirmReplies;
    QStringList saveReplies;
    QStringList openReplies; // default: cancelled

    QStringList texts() const;
    void clear() { entries.clear(); }
};

} // namespace quorin::test
