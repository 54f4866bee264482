/*
 * Keeps one replaceable Dialogs service, created as WidgetDialogs on first use, and implements the
 * on-screen dialogs with QMessageBox, QInputDialog and QFileDialog. install swaps the service and
 * hands back the previous one, so a test can put it back when done. Message and confirm boxes
 * carry the application title from the version header.
 */
#include "widgets/Dialogs.h"

#include "QuorinVersion.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quorin::ui {

namespace {
std::unique_ptr<Dialogs> &installed()
{
    // A function-local static, so it is created on first call and lives until the program ends.
    static std::unique_ptr<Dialogs> dialogs = std::make_unique<WidgetDialogs>();
    return dialogs;
}

QString applicationTitle()
{
    return QString::fromLatin1(version::applicationTitle);
}
} // namespace

Dialogs &Dialogs::instance()
{
    return *installed();
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    // The old service is moved out before the new one is stored, so the caller gets ownership of
    // it instead of it being destroyed.
    std::unique_ptr<Dialogs> previous = std::move(installed());
    installed() = std::move(dialogs);
    return previous;
}

void WidgetDialogs::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("警告"), text, QMessageBox::Ok);
}

void WidgetDialogs::message(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool WidgetDialogs::confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    // With No as both the default and the Escape button, Enter or Esc answers no.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString WidgetDialogs::inputText(QWidget *parent, const QString &title, const QString &prompt)
{
    bool accepted = false;
    // The field starts at "0". On Cancel an empty QString is returned even if the user had typed
    // something.
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QStringLiteral("0"), &accepted);
    return accepted ? text : QString();
}

QString WidgetDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &suggestedPath,
                                    const QString &filter)
{
    // An empty string means the user cancelled.
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

QString WidgetDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

} // namespace quorin::ui
