#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorin::charts {

// The pieces every chart of the program is drawn with (statistics and reliability), in the painter's
// 96-dpi pixel units: text, lines and shapes, never a picture.
inline const QColor kHoursColour(70, 130, 200);
inline const QColor kCountColour(230, 140, 50);
inline const QColor kLineColour(200, 40, 40);
inline const QColor kGridColour(225, 225, 225);

// The reports' Song face at a pixel size.
QFont chartFont(double pixelSize, bool bold = false);
// A value as an axis label shows it (shortest form).
QString numberText(double value);

// A round step so that about `ticks` steps reach top.
double niceStep(double top, int ticks);

struct Axis {
    double top = 1;
    double step = 1;
};
// From 0 to a round top above the maximum.
Axis valueAxis(double maximum);

// The title centred in a 30-pixel band at the top of the area.
void drawTitle(QPainter &painter, const QRectF &area, const QString &title);

struct LegendEntry {
    QString text;
    QColor colour;
    bool line = false;
};
// One row of entries, centred in the row.
void drawLegendRow(QPainter &painter, const QRectF &row, const QList<LegendEntry> &entries);

// Left (or right) value axis with grid lines, labels and a turned title.
void drawValueAxis(QPainter &painter, const QRectF &plot, const Axis &axis, bool right, const QString &title,
                   bool grid, const QString &suffix = QString());

} // namespace quorin::charts
