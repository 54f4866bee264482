/*
 * Helpers shared by report tests, which pick placed bands and items out of a laid-out page and
 * build repeatable rows for the nine-field cycle report. The page helpers only filter and copy,
 * except itemNamed, which returns a pointer into page.items that stays valid only while that page
 * lives unchanged. cycleRows derives every figure from the row number, so the same count always
 * gives the same rows. cycleRecords wraps those rows as the record set the print functions take.
 */
#pragma once

#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLayouts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace quorin::reports::test {

// Copies the bands of one kind, in page order.
inline QList<PlacedBand> bandsOf(const ReportPage &page, SectionKind kind)
{
    QList<PlacedBand> result;
    for (const PlacedBand &band : page.bands) {
        if (band.kind == kind)
            result.append(band);
    }
    return result;
}

inline QList<PlacedItem> itemsOf(const ReportPage &page, SectionKind kind)
{
    QList<PlacedItem> result;
    for (const PlacedItem &item : page.items) {
        if (item.section == kind)
            result.append(item);
    }
    return result;
}

// Matches on name and record together. With the default -1 only items whose record is -1 are
// found, so an item repeated per record needs its record number.
inline const PlacedItem *itemNamed(const ReportPage &page, const QString &name, qint64 record = -1)
{
    for (const PlacedItem &item : page.items) {
        if (item.name == name && item.record == record)
            return &item;
    }
    return nullptr;
}

// The page number labels of a footer read left to right, joined by blanks: "1 / 3 页".
inline QString pageNumberText(const ReportPage &page, const QStringList &labelNames)
{
    QList<PlacedItem> items;
    for (const PlacedItem &item : page.items) {
        if (item.section == SectionKind::PageFooter && labelNames.contains(item.name))
            items.append(item);
    }
    // Sorting by left puts the labels in reading order, whatever order the layout placed them in.
    std::sort(items.begin(), items.end(), [](const PlacedItem &a, const PlacedItem &b) { return a.left < b.left; });
    QStringList texts;
    for (const PlacedItem &item : items)
        texts.append(item.text);
    return texts.join(u' ');
}

// Rows of text for the cycle report's nine fields.
inline QList<QStringList> cycleRows(int count)
{
    // Ten names cycle. From row 11 on, a line number is appended so that names stay distinct; for
    // example, row 11 is kinds[0] + "1号线".
    static const char *const kinds[] = {"主轴异响", "液压系统泄漏", "冷却泵不上水", "导轨润滑不良", "刀库换刀卡滞",
                                        "伺服驱动器报警", "气缸动作迟缓", "皮带打滑", "电机过热", "传感器信号丢失"};
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        // i*37 % 90 runs over 0..89, so mean lies between 5 and about 34.67. For example, i = 3
        // gives 111 % 90 = 21 and a mean of 12.0.
        const double mean = 5 + (i * 37 % 90) / 3.0;
        // Every column derives from i and mean. The last column compares mean/14 with 1; for i =
        // 3, 12.0/14 ≈ 0.86 gives 失控, while a mean of 14 or more gives 受控.
        rows.append({QString::number(i),
                     QString::fromUtf8(kinds[(i - 1) % 10]) + (i > 10 ? QString::number((i - 1) / 10) + QStringLiteral("号线") : QString()),
                     QString::number(mean, 'f', 1), QString::number(0.5 + (i % 7) * 0.75, 'f', 2),
                     QString::number(1 + i % 4), QString::number(int(mean * 2) + i % 5), QString::number(2 + i % 11),
                     QString::number(mean / 14, 'f', 2), mean / 14 >= 1 ? QStringLiteral("受控") : QStringLiteral("失控")});
    }
    return rows;
}

// Rows of text as the record set a cycle print is given: the report's field names in box order.
inline db::RecordSet cycleRecords(const QList<QStringList> &rows)
{
    return textRecordSet(cycleReportFields(), rows);
}

} // namespace quorin::reports::test
