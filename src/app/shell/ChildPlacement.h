#pragma once

#include <QString>

#include <optional>

namespace quorin::ui {

// A rectangle in twips: top and left, outer height and width.
struct TwipRect {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
};

// Where a child window opens, looked up by its name. Unset values keep the window's own design.
struct ChildPlacement {
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> height;
    std::optional<int> width;
    bool frameless = false; // no border, no title bar
    bool maximized = false;
};

ChildPlacement placementFor(const QString &windowName, const TwipRect &mainWindow);

} // namespace quorin::ui
