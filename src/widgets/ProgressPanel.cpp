/*
 * Keeps one program-wide progress text and emits textChanged only when the text actually changes.
 */
#include "widgets/ProgressPanel.h"

namespace quorin::ui {

ProgressPanel &ProgressPanel::instance()
{
    static ProgressPanel panel;
    return panel;
}

void ProgressPanel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

} // namespace quorin::ui
