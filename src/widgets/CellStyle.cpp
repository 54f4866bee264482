#include "widgets/CellStyle.h"

#include <QRegularExpression>

namespace quorin::ui {

QColor readableTextOn(const QColor &background)
{
    // Relative luminance (sRGB weights); the middle grey splits the two.
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

bool isFigureText(QStringView text)
{
    static const QRegularExpression figure(QStringLiteral("^-?\\d+(\\.\\d+)?(天|小时|次|%|T)?$"));
    return figure.match(text.trimmed().toString()).hasMatch();
}

} // namespace quorin::ui
