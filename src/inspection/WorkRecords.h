#pragma once

#include "db/CsvTable.h"
#include "db/CsvWriter.h"
#include "db/OrderedSelection.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::inspection {

// What was done to a machine against one failure mode (维修作业表): an inspection (点检), a
// preventive replacement (预防更换) or a repair (修复), with what was found.
struct WorkRecord {
    qint64 id = 0; // 序号; 0 before it is saved
    QDate date;
    QString equipmentNo;
    QString faultType; // the failure mode the work addresses
    QString action;    // 点检 / 预防更换 / 修复
    QString result;    // 正常 / 发现隐患 / 已处理, or empty
    QString by;        // 执行人
    QString note;      // 备注
    bool operator==(const WorkRecord &) const = default;
};

// A replacement or a repair renews the part: the age restarts and the life before it ends.
bool renews(const QString &action);
// The result a record takes when none is given: 正常 after an inspection, 已处理 after other work.
QString defaultResult(const QString &action);

// Why a record cannot be saved ("请选择作业", …), or nothing. Texts are taken trimmed.
std::optional<QString> workRecordRefusal(const WorkRecord &record);

// Saves one record (trimmed texts, an empty result left empty); its new 序号, or 0 with
// "查询错误: …" / the refusal in message.
qint64 addWorkRecord(const QSqlDatabase &database, const WorkRecord &record, QString &message);
// Saves several in one transaction: all or nothing. False with the message.
bool addWorkRecords(const QSqlDatabase &database, const QList<WorkRecord> &records, QString &message);
// Deletes one record by 序号; false with "该记录不存在" when there was none, or the failure.
bool deleteWorkRecord(const QSqlDatabase &database, qint64 id, QString &message);

// The list's filters: empty means any.
struct WorkFilter {
    QDate from;
    QDate to;
    QString equipmentNo;
    QString faultType;
};

// 序号,日期,设备编号,故障名称,作业,结果,执行人,备注
QStringList workHeadings();
// The filtered records, newest first, as the window's lazy grid reads them.
db::OrderedSelection workSelection(const WorkFilter &filter);
std::optional<QList<WorkRecord>> listWorkRecords(const QSqlDatabase &database, const WorkFilter &filter, QString &message);

// Records as CSV cells in workHeadings() order (序号 as a number).
QList<CsvRow> workCells(const QList<WorkRecord> &records);

// A work log kept as CSV, the columns of workHeadings() (序号 ignored, 结果 执行人 备注 optional), every
// row checked as `work add` checks it.
using WorkImportRefusal = db::CsvRowRefusal;
struct WorkImportPlan {
    QString encoding;
    QString fileError;
    QList<WorkRecord> rows;
    QList<WorkImportRefusal> refusals;
};
WorkImportPlan parseWorkCsv(const QByteArray &bytes);
WorkImportPlan readWorkCsv(const QString &path);

} // namespace quorin::inspection
