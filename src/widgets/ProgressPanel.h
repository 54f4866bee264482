#pragma once

#include <QObject>
#include <QString>

namespace quorin::ui {

// The main window's third status bar panel, where long work reports its progress. Windows write
// here without knowing the main window.
class ProgressPanel : public QObject {
    Q_OBJECT
public:
    static ProgressPanel &instance();

    void setText(const QString &text);
    const QString &text() const { return m_text; }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};

} // namespace quorin::ui
