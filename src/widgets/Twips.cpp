/*
 * Converts twips to pixels and back, horizontally or vertically. The DPI comes from the widget
 * given, else the primary screen, else 96. Results are rounded to the nearest whole number.
 */
#include "widgets/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace quorin::ui {

namespace {
double logicalDpiX(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiX();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no widget and no screen, 96 dpi is used.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double logicalDpiY(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

int twipsToPixels(int twips, double dotsPerInch)
{
    // At 15 twips a pixel (96 dpi), 150 twips gives 10 pixels.
    return int(std::lround(double(twips) * dotsPerInch / kTwipsPerInch));
}

int pixelsToTwips(int pixels, double dotsPerInch)
{
    // Both ways round separately, so a round trip can land one unit off.
    return int(std::lround(double(pixels) * kTwipsPerInch / dotsPerInch));
}

int twipsToPixelsX(int twips, const QWidget *widget) { return twipsToPixels(twips, logicalDpiX(widget)); }
int twipsToPixelsY(int twips, const QWidget *widget) { return twipsToPixels(twips, logicalDpiY(widget)); }
int pixelsToTwipsX(int pixels, const QWidget *widget) { return pixelsToTwips(pixels, logicalDpiX(widget)); }
int pixelsToTwipsY(int pixels, const QWidget *widget) { return pixelsToTwips(pixels, logicalDpiY(widget)); }

} // namespace quorin::ui
