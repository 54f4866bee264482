#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace quorin::ui {

// Makes a fresh instance of a child window by its name (frmsb, frmanalogy, …). A name whose window
// is not built yet gives a plain window saying so, never nothing.
QWidget *createChildWindow(const QString &name);

// Registers the maker of a child window (the program's windows are registered at start-up).
void registerChildWindow(const QString &name, std::function<QWidget *()> maker);
void registerProgramWindows();

} // namespace quorin::ui
