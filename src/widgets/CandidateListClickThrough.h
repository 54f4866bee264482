#pragma once

#include <QObject>

class QWidget;

namespace quorin::ui {

// A candidate list (a completer's popup) swallows the click that closes it, so the user's next
// keys land in the box they meant to leave. Watching the list, this closes it on a press outside
// it and hands the press on to the widget under the pointer, which takes the focus as a direct
// click would; the release then follows to that widget. Enter closes the list and keeps the text
// as it stands: an entry picked with the arrows is taken and that is all; otherwise the Enter goes
// on to the box (a form saves on it). Tab closes the list and moves on, the text as typed.
class CandidateListClickThrough : public QObject {
    Q_OBJECT
public:
    // Watches `list` (installed last, so it sees a press before the completer does).
    static void install(QWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CandidateListClickThrough(QWidget *list);
};

} // namespace quorin::ui
