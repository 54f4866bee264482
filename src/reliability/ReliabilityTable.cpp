/*
 * Turns reliability rows into text for the result grid, the CSV export and sorting. Small helpers
 * render optional figures as fixed-decimal text, or as an empty string when a figure is absent.
 * reliabilityGridCells yields nineteen cells in the order of reliabilityGridHeadings and its tips.
 * reliabilityCsvCells yields thirty cells with more decimals, interval bounds and a regression
 * cross-check, plus a model column for a grouped row. reliabilityCsvRows marks each cell as text
 * or number, and the CSV writers put headings, and in the file also title rows, before the data.
 * Sorting compares the grid texts.
 */
#include "reliability/ReliabilityTable.h"

#include "db/TextHelpers.h"
#include "reliability/TruncatedWeibull.h"

#include <QBuffer>

#include <algorithm>

namespace quorin::reliability {

namespace {

// An absent value gives an empty cell; 12.345 at 1 decimal gives "12.3".
QString fixed(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// shape and scale map a missing fit to no value, so fixed prints an empty cell rather than a
// number.
std::optional<double> shape(const std::optional<WeibullFit> &fit)
{
    return fit ? std::optional<double>(fit->beta) : std::nullopt;
}

std::optional<double> scale(const std::optional<WeibullFit> &fit)
{
    return fit ? std::optional<double>(fit->eta) : std::nullopt;
}

// lowerOf and upperOf do the same for interval ends, so the CSV bound columns are empty without an
// interval.
std::optional<double> lowerOf(const std::optional<Interval> &interval)
{
    return interval ? std::optional<double>(interval->lower) : std::nullopt;
}

std::optional<double> upperOf(const std::optional<Interval> &interval)
{
    return interval ? std::optional<double>(interval->upper) : std::nullopt;
}

// Both ends use the same decimals and are joined by an en dash: {1.234, 2.5} at 3 decimals gives
// "1.234–2.500".
QString range(const std::optional<Interval> &interval, int decimals)
{
    if (!interval)
        return {};
    return QStringLiteral("%1–%2").arg(fixed(interval->lower, decimals), fixed(interval->upper, decimals));
}

QString pValueText(const std::optional<double> &p)
{
    if (!p)
        return {};
    return *p < 0.0001 ? QStringLiteral("<0.0001") : fixed(*p, 4);
}

// saving is held as a fraction: 0.123 becomes 12.3, shown in the grid as "12.3%".
std::optional<double> savingPercent(const ReliabilityFigures &f)
{
    return f.cycle ? std::optional<double>(100 * f.cycle->optimum.saving) : std::nullopt;
}

// The recommended cycle, or why a wear-out row has none.
QString recommendedText(const ReliabilityFigures &f, int decimals)
{
    if (!f.cycle)
        return {};
    // A cycle result that is not recommended shows noCycleText in place of a number. Without a
    // cycle result the cell is empty.
    if (!f.cycle->recommended())
        return noCycleText();
    return fixed(f.cycle->optimum.days, decimals);
}

// In the CSV the lognormal note follows the distribution name; the grid appends the same note to
// the recommended cycle instead.
QString bestDistributionText(const ReliabilityFigures &f)
{
    if (!f.bestDistribution)
        return {};
    QString text = distributionText(*f.bestDistribution);
    if (f.lognormalBetter)
        text += QStringLiteral("（%1）").arg(lognormalNoteText());
    return text;
}

} // namespace

// Index i here must name the same column as index i of reliabilityGridCells,
// reliabilityGridHeadingTips and the report's field list.
QStringList reliabilityGridHeadings()
{
    return {QStringLiteral("序号"),         QStringLiteral("故障类型"),      QStringLiteral("失效次数"),
            QStringLiteral("删失数"),       QStringLiteral("MTBF(天)"),      QStringLiteral("平均间隔(天)"),
            QStringLiteral("MTTR(小时)"),   QStringLiteral("可用度"),        QStringLiteral("β"),
            QStringLiteral("β区间(90%)"),   QStringLiteral("η(天)"),         QStringLiteral("p值"),
            QStringLiteral("失效模式"),     QStringLiteral("B10寿命(天)"),   QStringLiteral("建议周期(天)"),
            QStringLiteral("周期范围(天)"), QStringLiteral("节省"),          QStringLiteral("当前周期"),
            QStringLiteral("趋势")};
}

QStringList reliabilityGridHeadingTips()
{
    return {QStringLiteral("结果的顺序号"),
            QStringLiteral("故障类型（失效模式）的名称"),
            QStringLiteral("合并重复记录后的故障次数"),
            QStringLiteral("尚未再次故障的寿命（删失）个数"),
            QStringLiteral("平均故障间隔：全部运行天数除以完整寿命个数"),
            QStringLiteral("完整寿命（修好到下次故障）的平均天数"),
            QStringLiteral("平均每次故障的修复时间"),
            QStringLiteral("设备可运行时间所占的比例"),
            QStringLiteral("威布尔形状参数：大于1越用越容易坏，等于1随机，小于1早期多发"),
            QStringLiteral("β的90%置信区间：真实β有九成把握落在此范围内"),
            QStringLiteral("威布尔尺度参数：约63%的寿命短于此天数"),
            QStringLiteral("β=1（随机失效）检验的p值：越小越能肯定不是随机失效"),
            QStringLiteral("由β的90%区间判断的失效模式及建议"),
            QStringLiteral("10%的设备在此天数内会出故障（B10寿命）"),
            QStringLiteral("每天费用最低的定期更换周期，仅耗损失效且节省至少5%时给出"),
            QStringLiteral("β取其90%区间两端时建议周期的范围"),
            QStringLiteral("按建议周期更换比坏了再修每天节省的费用比例"),
            QStringLiteral("当前维修周期T，与周期范围比较：偏长、偏短或合适"),
            QStringLiteral("拉普拉斯趋势检验：U大于1.96恶化，小于−1.96改善")};
}

// Cells in heading order. The fault type cell uses label(), so a grouped row shows its model in
// parentheses.
QStringList reliabilityGridCells(const ReliabilityRow &row)
{
    const ReliabilityFigures &f = row.figures;
    QString current = formatTotal(f.currentCycleDays);
    // The current cycle always prints; the verdict is appended in full-width parentheses only when
    // one exists.
    if (f.verdict)
        current += QStringLiteral("（%1）").arg(cycleVerdictText(*f.verdict));
    QString trend;
    // The trend cell stays empty without a Laplace U. U = -0.5 gives the trend text followed by
    // （U=-0.50）.
    if (f.laplaceU)
        trend = QStringLiteral("%1（U=%2）").arg(trendText(f.trend), fixed(*f.laplaceU, 2));
    QString recommended = recommendedText(f, 1);
    // Only rows with a cycle result get the note, including rows showing noCycleText.
    if (f.cycle && f.lognormalBetter)
        recommended += QStringLiteral("（%1）").arg(lognormalNoteText());
    const std::optional<double> saving = savingPercent(f);
    return {formatWholeNumber(row.number),
            row.label(),
            formatWholeNumber(f.failures),
            formatWholeNumber(f.suspensions),
            fixed(f.mtbfDays, 1),
            fixed(f.meanIntervalDays, 1),
            fixed(f.mttrHours, 2),
            fixed(f.availability, 4),
            fixed(shape(f.fit), 3),
            range(f.betaBounds, 3),
            fixed(scale(f.fit), 1),
            pValueText(f.shapeOnePValue),
            failurePatternText(f.pattern),
            fixed(f.b10Days, 1),
            recommended,
            range(f.recommendedRange(), 1),
            saving ? fixed(*saving, 1) + QLatin1Char('%') : QString(),
            current,
            trend};
}

// Thirty headings in the order of reliabilityCsvCells. With byModel, 型号 is inserted at
// kCsvColumnModel, where reliabilityCsvCells puts a grouped row's model.
QStringList reliabilityCsvHeadings(bool byModel)
{
    QStringList headings =
        QStringLiteral("序号,故障类型,失效次数,删失数,MTBF天,平均间隔天,MTTR小时,可用度,β,β下限,β上限,η天,η下限,η上限,"
                       "p值,失效模式,最佳分布,ΔAIC,B10天,B10下限,B10上限,建议周期天,周期下限,周期上限,节省百分比,"
                       "当前周期天,趋势,U,β_回归,η_回归")
            .split(u',');
    if (byModel)
        headings.insert(kCsvColumnModel, QStringLiteral("型号"));
    return headings;
}

QStringList reliabilityCsvCells(const ReliabilityRow &row)
{
    const ReliabilityFigures &f = row.figures;
    // The median-rank cross-check is in the CSV only: fitted when the CSV is written, from the lives
    // the row keeps, rather than for every run.
    const std::optional<WeibullFit> regression =
        f.completeIntervals >= kMinimumIntervalsToFit
            ? fitTruncatedRegression(TalliedLives{row.completeDays, row.suspensionDays, f.truncationDays})
            : std::nullopt;
    // The CSV carries the bare fault type, not label(), since the model has its own column. β_回归
    // and η_回归 stay empty when the row has fewer than kMinimumIntervalsToFit complete intervals.
    QStringList cells{formatWholeNumber(row.number),
            row.faultType,
            formatWholeNumber(f.failures),
            formatWholeNumber(f.suspensions),
            fixed(f.mtbfDays, 4),
            fixed(f.meanIntervalDays, 4),
            fixed(f.mttrHours, 4),
            fixed(f.availability, 4),
            fixed(shape(f.fit), 4),
            fixed(lowerOf(f.betaBounds), 4),
            fixed(upperOf(f.betaBounds), 4),
            fixed(scale(f.fit), 4),
            fixed(lowerOf(f.etaBounds), 4),
            fixed(upperOf(f.etaBounds), 4),
            fixed(f.shapeOnePValue, 4),
            failurePatternText(f.pattern),
            bestDistributionText(f),
            fixed(f.deltaAic, 4),
            fixed(f.b10Days, 4),
            fixed(lowerOf(f.b10Bounds), 4),
            fixed(upperOf(f.b10Bounds), 4),
            recommendedText(f, 4),
            fixed(lowerOf(f.recommendedRange()), 4),
            fixed(upperOf(f.recommendedRange()), 4),
            fixed(savingPercent(f), 4),
            fixed(f.currentCycleDays, 4),
            f.laplaceU ? trendText(f.trend) : QString(),
            fixed(f.laplaceU, 4),
            fixed(shape(regression), 4),
            fixed(scale(regression), 4)};
    // Inserting the model shifts every later cell one place to the right.
    if (row.model)
        cells.insert(kCsvColumnModel, *row.model);
    return cells;
}

// Each cell is typed as text or number by its column in the ungrouped layout; a grouped row's
// model cell is always text.
QList<CsvRow> reliabilityCsvRows(const QList<ReliabilityRow> &rows)
{
    // Columns of the ungrouped table; a row with a model has its 型号 after 故障类型.
    constexpr int kTextColumns[] = {1, 15, 16, 26};
    constexpr int kRecommendedColumn = 21; // a number, or the text saying why there is none
    QList<CsvRow> lines;
    lines.reserve(rows.size());
    for (const ReliabilityRow &row : rows) {
        const QStringList cells = reliabilityCsvCells(row);
        CsvRow line;
        line.reserve(cells.size());
        for (int cell = 0; cell < cells.size(); ++cell) {
            if (row.model && cell == kCsvColumnModel) {
                line << CsvCell::text(cells[cell]);
                continue;
            }
            // In a grouped row, cells after the model map back one place. This lets the ungrouped
            // indices in kTextColumns and kRecommendedColumn apply to both layouts.
            const int c = row.model && cell > kCsvColumnModel ? cell - 1 : cell;
            bool text = std::find(std::begin(kTextColumns), std::end(kTextColumns), c) != std::end(kTextColumns);
            // Without recommended days that cell may hold noCycleText or nothing, so it is written
            // as text rather than as a number.
            if (c == kRecommendedColumn && !row.figures.recommendedDays())
                text = true;
            line << (text ? CsvCell::text(cells[cell]) : CsvCell::number(cells[cell]));
        }
        lines << line;
    }
    return lines;
}

// Builds the whole CSV in memory, headings then data rows, without the title rows that
// writeReliabilityCsvFile can add.
QByteArray reliabilityCsv(const QList<ReliabilityRow> &rows, bool byModel, CsvForm form)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, form);
    writer.writeTextRow(reliabilityCsvHeadings(byModel));
    for (const CsvRow &line : reliabilityCsvRows(rows))
        writer.writeRow(line);
    return bytes;
}

// Describes the run's inputs from the parsed parameters and settings rather than the box texts.
// The closing empty row separates them from the headings.
QList<CsvRow> reliabilityExportTitleRows(const analysis::AnalysisParameters &parameters,
                                         const ReliabilitySettings &settings, bool byModel)
{
    QList<CsvRow> rows{csvTextRow({QStringLiteral("可靠性分析")}),
            csvTextRow({QStringLiteral("统计时间"),
                        dateText(parameters.startDate) + QStringLiteral(" 至 ") + dateText(parameters.endDate)}),
            csvTextRow({QStringLiteral("时间间隔不低于（天）"), formatTotal(parameters.minIntervalDays)}),
            csvTextRow({QStringLiteral("预防维修周期（天）"), formatTotal(settings.maintenanceCycleDays)}),
            csvTextRow({QStringLiteral("费用比(故障/预防)"), formatTotal(settings.costRatio)})};
    if (byModel)
        rows << csvTextRow({QStringLiteral("按型号分组")});
    rows << CsvRow{};
    return rows;
}

// Writes title rows, then headings, then data rows. It returns false when open fails; otherwise it
// returns the result of commit, and both report through error.
bool writeReliabilityCsvFile(const QString &path, const QList<CsvRow> &titleRows, const QList<ReliabilityRow> &rows,
                             bool byModel, QString &error)
{
    CsvFile file(path);
    if (!file.open(error))
        return false;
    for (const CsvRow &row : titleRows)
        file.writer().writeRow(row);
    file.writer().writeTextRow(reliabilityCsvHeadings(byModel));
    for (const CsvRow &line : reliabilityCsvRows(rows))
        file.writer().writeRow(line);
    return file.commit(error);
}

// An out-of-range column leaves the order unchanged. Rows compare by grid text through
// compareCells, and equal cells fall back to ascending number in either direction, so ties keep
// list order. Each comparison rebuilds both rows' grid cells.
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
