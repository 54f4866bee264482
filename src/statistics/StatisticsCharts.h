#pragma once

#include "db/RecordSet.h"
#include "statistics/Pareto.h"

#include <QDate>
#include <QList>
#include <QPageLayout>
#include <QSize>
#include <QSizeF>
#include <QString>

class QPainter;
class QPrinter;

namespace quorin::statistics {

// The frequency chart's styles and the annual chart's lines.
enum class ChartStyle { Pie, Bar, Scatter, Pareto, MonthlyLines };

// Bars, slices and legend entries shown before the rest is folded into one.
inline constexpr int kChartTypeLimit = 20;

inline const QString kFrequencyChartTitle = QStringLiteral("故障发生频率图");

// Slices of a pie chart at most: each in a colour of its own.
inline constexpr int kPieSliceLimit = 12;
// Scatter points named beside them.
inline constexpr int kScatterLabelCount = 10;

// The types a chart draws and the sums of the rest, which it names in a note instead.
struct FoldedTypes {
    QList<TypeCount> shown;
    qsizetype restTypes = 0;
    double restHours = 0;
    qint64 restCount = 0;
};
// The first `shown` types as they are; the others summed (order kept).
FoldedTypes foldTypes(const QList<TypeCount> &types, qsizetype shown);
// "其余180项合计 265,000 小时，3,832 次" (the amounts the chart draws); empty without a rest.
QString restNote(const FoldedTypes &folded, bool hours, bool count);

// One month of the annual chart.
struct MonthFigures {
    int month = 0; // 1–12
    double hours = 0;
    double count = 0;
};

// What a chart shows; drawn the same on the screen, on paper and in a PDF.
struct ChartData {
    QString title;
    ChartStyle style = ChartStyle::Bar;
    QList<TypeCount> types;    // frequency styles, in rank order (folded when drawn)
    QList<MonthFigures> months; // MonthlyLines
    QString subtitle;           // the period and shift of the figures ("2024-01-01 至 2024-03-31　班次：所有")
    bool isEmpty() const;
};

// The frequency chart of a period: a Pareto chart shows the shares of every type of the period
// (allTypes), the other styles the ranked table (rankedTypes).
ChartData frequencyChartData(ChartStyle style, const QList<TypeCount> &rankedTypes, const QList<TypeCount> &allTypes,
                             const QString &subtitle = QString());
// The period and shift a chart names under its title.
QString chartPeriodCaption(const QDate &start, const QDate &end, const QString &shift);
// The annual chart of the twelve months monthlyFigures gives (empty figures: an empty chart, no title).
ChartData annualChartData(const QString &yearText, const QString &shift, const db::RecordSet &months);

// The names of the vital few under a Pareto chart ("关键少数（累计80%）：A、B"); empty without types.
QString vitalFewCaption(const QList<TypeCount> &types);

// The largest points of a scatter chart, which it names, as indexes into chart.types.
QList<int> labelledScatterPoints(const ChartData &chart);

// What a pointer at `position` points at on a chart drawn at `size` (a scatter point: its type and
// figures); empty when it points at nothing.
QString chartToolTip(const QSizeF &size, const ChartData &chart, const QPointF &position);

// Draws the chart as vectors into the rectangle (0, 0, size) of the painter's coordinates, where one
// unit is one pixel of a 96 dpi screen: text, lines and shapes, never a picture.
void paintChart(QPainter &painter, const QSizeF &size, const ChartData &chart);

// The chart on one landscape page of the printer, as wide as the printable area. False (with a
// reason) when the printer could not be started.
bool printChart(const ChartData &chart, QPrinter &printer, QString *error = nullptr);

// The same into a PDF file (A4 landscape); the file is replaced only when it was written whole.
bool writeChartPdf(const ChartData &chart, const QString &path, QString *error = nullptr);

// The page a chart file holds: A4 landscape with 15 mm margins, as the PDF has it.
QPageLayout chartPageLayout();
// A PNG picture of a chart: that page's drawing area at this resolution, on white.
inline constexpr int kChartImageDotsPerInch = 150;
QSize chartImageSize();
bool writeChartImage(const ChartData &chart, const QString &path, QString *error = nullptr);

// PDF or PNG by the file's ending (letter case ignored); anything else is refused with a reason.
bool writeChartFile(const ChartData &chart, const QString &path, QString *error = nullptr);

} // namespace quorin::statistics
