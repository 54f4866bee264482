#include "reliability/ReliabilityTable.h"

#include "db/TextHelpers.h"

#include <QBuffer>

#include <algorithm>

namespace quorin::reliability {

namespace {

QString fixed(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

std::optional<double> shape(const std::optional<WeibullFit> &fit)
{
    return fit ? std::optional<double>(fit->beta) : std::nullopt;
}

std::optional<double> scale(const std::optional<WeibullFit> &fit)
{
    return fit ? std::optional<double>(fit->eta) : std::nullopt;
}

std::optional<double> recommendedDays(const ReliabilityFigures &f)
{
    return f.recommended ? std::optional<double>(f.recommended->days) : std::nullopt;
}

} // namespace

QStringList reliabilityGridHeadings()
{
    return {QStringLiteral("序号"),        QStringLiteral("故障类型"),     QStringLiteral("失效次数"),
            QStringLiteral("删失数"),      QStringLiteral("MTBF(天)"),     QStringLiteral("平均间隔(天)"),
            QStringLiteral("MTTR(小时)"),  QStringLiteral("可用度"),       QStringLiteral("β"),
            QStringLiteral("η(天)"),       QStringLiteral("失效模式"),     QStringLiteral("B10寿命(天)"),
            QStringLiteral("建议周期(天)"), QStringLiteral("当前周期"),     QStringLiteral("趋势")};
}

QStringList reliabilityGridCells(const ReliabilityRow &row)
{
    const ReliabilityFigures &f = row.figures;
    const std::optional<WeibullFit> fit = f.shownFit();
    QString current = formatTotal(f.currentCycleDays);
    if (f.verdict)
        current += QStringLiteral("（%1）").arg(cycleVerdictText(*f.verdict));
    QString trend;
    if (f.laplaceU)
        trend = QStringLiteral("%1（U=%2）").arg(trendText(f.trend), fixed(*f.laplaceU, 2));
    return {formatWholeNumber(row.number),
            row.faultType,
            formatWholeNumber(f.failures),
            formatWholeNumber(f.suspensions),
            fixed(f.mtbfDays, 1),
            fixed(f.meanIntervalDays, 1),
            fixed(f.mttrHours, 2),
            fixed(f.availability, 4),
            fixed(shape(fit), 3),
            fixed(scale(fit), 1),
            failurePatternText(f.pattern),
            fixed(f.b10Days, 1),
            fixed(recommendedDays(f), 1),
            current,
            trend};
}

QStringList reliabilityCsvHeadings()
{
    return QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天,平均间隔天,MTTR小时,可用度,β_MLE,η_MLE,β_回归,η_回归,"
                          "失效模式,B10天,建议周期天,当前周期天,趋势,U")
        .split(u',');
}

QStringList reliabilityCsvCells(const ReliabilityRow &row)
{
    const ReliabilityFigures &f = row.figures;
    return {formatWholeNumber(row.number),
            row.faultType,
            formatWholeNumber(f.failures),
            formatWholeNumber(f.suspensions),
            fixed(f.mtbfDays, 4),
            fixed(f.meanIntervalDays, 4),
            fixed(f.mttrHours, 4),
            fixed(f.availability, 4),
            fixed(shape(f.likelihoodFit), 4),
            fixed(scale(f.likelihoodFit), 4),
            fixed(shape(f.regressionFit), 4),
            fixed(scale(f.regressionFit), 4),
            failurePatternText(f.pattern),
            fixed(f.b10Days, 4),
            fixed(recommendedDays(f), 4),
            fixed(f.currentCycleDays, 4),
            f.laplaceU ? trendText(f.trend) : QString(),
            fixed(f.laplaceU, 4)};
}

QList<CsvRow> reliabilityCsvRows(const QList<ReliabilityRow> &rows)
{
    constexpr int kTextColumns[] = {1, 12, 16};
    QList<CsvRow> lines;
    lines.reserve(rows.size());
    for (const ReliabilityRow &row : rows) {
        const QStringList cells = reliabilityCsvCells(row);
        CsvRow line;
        line.reserve(cells.size());
        for (int c = 0; c < cells.size(); ++c) {
            const bool text = std::find(std::begin(kTextColumns), std::end(kTextColumns), c) != std::end(kTextColumns);
            line << (text ? CsvCell::text(cells[c]) : CsvCell::number(cells[c]));
        }
        lines << line;
    }
    return lines;
}

QByteArray reliabilityCsv(const QList<ReliabilityRow> &rows, CsvForm form)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, form);
    writer.writeTextRow(reliabilityCsvHeadings());
    for (const CsvRow &line : reliabilityCsvRows(rows))
        writer.writeRow(line);
    return bytes;
}

void sortReliabilityRows(QList<ReliabilityRow> &rows, int gridColumn, analysis::SortDirection direction)
{
    if (gridColumn < 0 || gridColumn >= kReliabilityGridColumns)
        return;
    const bool descending = direction == analysis::SortDirection::Descending;
    std::stable_sort(rows.begin(), rows.end(), [&](const ReliabilityRow &a, const ReliabilityRow &b) {
        const int order = compareCells(reliabilityGridCells(a)[gridColumn], reliabilityGridCells(b)[gridColumn]);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        return a.number < b.number;
    });
}

} // namespace quorin::reliability
