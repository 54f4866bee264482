/*
 * Keeps window geometry and the values of marked inputs in the program's settings. markRemembered
 * stores the mode, plus one, as a property on the input. rememberInputs must then run after inputs
 * are marked and named. It restores each marked input's stored value and connects its change
 * signal to write every new value back. ThisDay inputs also drop values stamped on an earlier day.
 * rememberGeometry restores saved geometry and installs a filter that saves it again as the window
 * moves, resizes or closes.
 */
#include "widgets/WindowMemory.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QWidget>

namespace quorin::ui {

namespace {

constexpr const char *kRememberedProperty = "quorinRemembered";

QString inputKey(const QWidget *window, const QWidget *input)
{
    // The key joins the window's and the input's object names, so both need names that stay the
    // same between runs.
    return QStringLiteral("inputs/%1/%2").arg(window->objectName(), input->objectName());
}

class GeometryKeeper : public QObject {
public:
    GeometryKeeper(QWidget *window, const QString &key) : QObject(window), m_key(key) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange
            || event->type() == QEvent::Close) {
            auto *window = static_cast<QWidget *>(watched);
            // Events arriving while the window is hidden don't overwrite the saved geometry.
            if (window->isVisible())
                programSettings().setValue(m_key, window->saveGeometry());
        }
        // Returns false so the window still handles every event itself.
        return false;
    }

private:
    QString m_key;
};

} // namespace

QSettings programSettings()
{
    // Each call opens its own settings object under organisation and application "Quorin".
    return QSettings(QStringLiteral("Quorin"), QStringLiteral("Quorin"));
}

void markRemembered(QWidget *input, Remembered how)
{
    // Stored plus one, so the 0 that toInt gives for an unset property means unmarked.
    input->setProperty(kRememberedProperty, int(how) + 1);
}

void rememberInputs(QWidget *window)
{
    QSettings settings = programSettings();
    for (QWidget *input : window->findChildren<QWidget *>()) {
        const int marked = input->property(kRememberedProperty).toInt();
        // Unnamed inputs are skipped; they would all share one key.
        if (marked == 0 || input->objectName().isEmpty())
            continue;
        const QString key = inputKey(window, input);
        QVariant kept = settings.value(key);
        if (marked == int(Remembered::ThisDay) + 1) {
            const QString dayKey = QStringLiteral("day/%1/%2").arg(window->objectName(), input->objectName());
            // A value stamped on another day is discarded, so the input keeps its default. For
            // example, a value saved yesterday isn't restored today.
            if (settings.value(dayKey).toString() != QDate::currentDate().toString(Qt::ISODate))
                kept = QVariant();
            // Every change is stamped with the day it was made on.
            const auto stamp = [dayKey] { programSettings().setValue(dayKey, QDate::currentDate().toString(Qt::ISODate)); };
            if (auto *date = qobject_cast<QDateEdit *>(input))
                QObject::connect(date, &QDateEdit::dateChanged, date, stamp);
            else if (auto *box = qobject_cast<QComboBox *>(input))
                QObject::connect(box, &QComboBox::currentTextChanged, box, stamp);
            else if (auto *line = qobject_cast<QLineEdit *>(input))
                QObject::connect(line, &QLineEdit::textChanged, line, stamp);
        }
        if (auto *date = qobject_cast<QDateEdit *>(input)) {
            // Dates are stored as ISO text. Unreadable or missing text leaves the date as it is.
            if (const QDate day = QDate::fromString(kept.toString(), Qt::ISODate); day.isValid())
                date->setDate(day);
            QObject::connect(date, &QDateEdit::dateChanged, date,
                             [key](const QDate &day) { programSettings().setValue(key, day.toString(Qt::ISODate)); });
        } else if (auto *box = qobject_cast<QComboBox *>(input)) {
            if (kept.isValid()) {
                // An editable box takes the text as typed. Otherwise setCurrentText only selects a
                // matching item.
                if (box->isEditable())
                    box->setEditText(kept.toString());
                else
                    box->setCurrentText(kept.toString());
            }
            QObject::connect(box, &QComboBox::currentTextChanged, box,
                             [key](const QString &text) { programSettings().setValue(key, text); });
        } else if (auto *days = qobject_cast<QSpinBox *>(input)) {
            if (kept.isValid())
                days->setValue(kept.toInt());
            // The value is written back after the restore is connected, so the restore itself
            // isn't saved again.
            QObject::connect(days, &QSpinBox::valueChanged, days, [key](int value) { programSettings().setValue(key, value); });
        } else if (auto *line = qobject_cast<QLineEdit *>(input)) {
            if (kept.isValid())
                line->setText(kept.toString());
            QObject::connect(line, &QLineEdit::textChanged, line,
                             [key](const QString &text) { programSettings().setValue(key, text); });
        }
    }
}

void rememberGeometry(QWidget *window, const QString &key)
{
    const QByteArray kept = programSettings().value(key).toByteArray();
    // With nothing saved, the window keeps its own initial geometry.
    if (!kept.isEmpty())
        window->restoreGeometry(kept);
    // The keeper is parented to the window, so it lives exactly as long as the window.
    window->installEventFilter(new GeometryKeeper(window, key));
}

} // namespace quorin::ui
