#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace quorin::ui {

// Every message box and input dialog of the program goes through this service, so that tests can
// replace it with a recorder that answers scripted replies.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A refusal of input in an entry window: title "警告", warning icon, OK.
    virtual void warning(QWidget *parent, const QString &text) = 0;
    // Any other message: title "Quorin", no icon, OK.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // A question before something that cannot be undone: Yes / No, No the default.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    // A modal input dialog whose field starts with "0"; Cancel gives an empty text.
    virtual QString inputText(QWidget *parent, const QString &title, const QString &prompt) = 0;
    // A file to save to; empty when the user cancels.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &suggestedPath,
                                 const QString &filter) = 0;
    // An existing file to read; empty when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;

    static Dialogs &instance();
    // Installs a replacement and returns the one it replaces.
    static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> dialogs);
};

// The real dialogs on screen.
class WidgetDialogs : public Dialogs {
public:
    void warning(QWidget *parent, const QString &text) override;
    void message(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    QString inputText(QWidget *parent, const QString &title, const QString &prompt) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggestedPath,
                         const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
};

inline Dialogs &dialogs() { return Dialogs::instance(); }

} // namespace quorin::ui
