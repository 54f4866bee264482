#pragma once

#include "db/Twips.h"

class QWidget;

namespace quorin::ui {

// Positions and sizes are given in twips (kTwipsPerInch to the inch), converted at the screen's
// logical DPI (15 twips a pixel at 96 dpi).

int twipsToPixelsX(int twips, const QWidget *widget = nullptr);
int twipsToPixelsY(int twips, const QWidget *widget = nullptr);
int pixelsToTwipsX(int pixels, const QWidget *widget = nullptr);
int pixelsToTwipsY(int pixels, const QWidget *widget = nullptr);

// The same at a given DPI (pure; for tests and layout arithmetic).
int twipsToPixels(int twips, double dotsPerInch);
int pixelsToTwips(int pixels, double dotsPerInch);

} // namespace quorin::ui
