#pragma once

#include <QSettings>

class QWidget;

namespace quorin::ui {

// What the program remembers between openings, in the user's settings (~/.config/Quorin/Quorin.conf).
QSettings programSettings();

// How long a remembered value holds.
enum class Remembered {
    Always,
    ThisDay, // given back only on the day it was set (the date of a day's entries)
};

// Marks an input whose last value its window remembers (a period, a shift, N, T, a cost ratio);
// the inputs of one event (an equipment number, a fault time) are not marked.
void markRemembered(QWidget *input, Remembered how = Remembered::Always);

// Gives a window's marked inputs their last values and keeps every later change. The shell calls
// it for the windows it opens; a window made on its own (a test) starts from its defaults.
void rememberInputs(QWidget *window);

// The geometry of a window (the main window, a child window's frame) under `key`: restored now when
// one was kept, kept from now on at every move and resize.
void rememberGeometry(QWidget *window, const QString &key);

} // namespace quorin::ui
