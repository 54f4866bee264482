#pragma once

class QWidget;

namespace quorin::ui {

class Grid;

// Shows the whole equipment register in a grid under its headings; a failing statement is said
// in a message (parent) and leaves the grid as it was. False then.
bool showEquipmentList(Grid &grid, QWidget *parent);

} // namespace quorin::ui
