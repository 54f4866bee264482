#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorin::analysis {

// The entries of the analysis window's two lists, in the lists' ascending text order
// (quorin::listTextLess: zh_CN collation, letter case ignored, the same on every machine).
struct AnalysisLists {
    QStringList equipmentNumbers; // 设备信息表.设备编号
    QStringList faultTypes;       // 故障字段表.故障字段
};

// Reads both lists. False with message "查询错误: …" when a statement failed.
bool loadAnalysisLists(const QSqlDatabase &database, AnalysisLists &lists, QString &message);

// Sorts texts into the lists' order.
void sortListTexts(QStringList &texts);

} // namespace quorin::analysis
