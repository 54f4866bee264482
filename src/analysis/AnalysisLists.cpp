/*
 * Loads the analysis window's equipment and fault type lists, each one column of its own table,
 * and sorts them into list order. Both statements must succeed before the caller's lists change.
 */
#include "analysis/AnalysisLists.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <algorithm>

namespace quorin::analysis {

namespace {

constexpr auto kSelectEquipment = "SELECT 设备编号 FROM 设备信息表";
constexpr auto kSelectFaultTypes = "SELECT 故障字段 FROM 故障字段表";

bool readColumn(const QSqlDatabase &database, const char *statement, QStringList &texts, QString &message)
{
    const db::SqlOutcome outcome = db::ExecuteSql(database, QString::fromUtf8(statement), {}, message);
    if (!outcome.records)
        return false;
    texts.clear();
    texts.reserve(outcome.records->recordCount());
    for (const QVariantList &row : outcome.records->rows())
        texts << row.value(0).toString();
    sortListTexts(texts);
    return true;
}

} // namespace

void sortListTexts(QStringList &texts)
{
    // std::sort is not stable, so texts that listTextLess holds equal may end up in any order.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return listTextLess(a, b); });
}

bool loadAnalysisLists(const QSqlDatabase &database, AnalysisLists &lists, QString &message)
{
    AnalysisLists read;
    if (!readColumn(database, kSelectEquipment, read.equipmentNumbers, message)
        || !readColumn(database, kSelectFaultTypes, read.faultTypes, message))
        return false;
    // Assigned only after both reads succeed, so a failure leaves the caller's lists as they were.
    lists = std::move(read);
    return true;
}

} // namespace quorin::analysis
