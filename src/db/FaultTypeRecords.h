#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::db {

class RawStatement;

// The chosen equipment in list order. Numbers that differ only in ASCII letter case name one
// equipment, as in the data file: the first of them stands for both, so no record is read twice.
class EquipmentChoice {
public:
    explicit EquipmentChoice(const QStringList &numbers);
    qsizetype size() const { return m_numbers.size(); }
    const QStringList &numbers() const { return m_numbers; }
    // The position of a number (in any letter case) in the list, or -1.
    qsizetype positionOf(const QString &number) const;

private:
    QStringList m_numbers;
    QHash<QString, qsizetype> m_positions; // folded number -> position
};

// One stored record as the analyses read it.
struct FaultTypeRecord {
    QDate date;
    double hours = 0;
};

// One fault type's records of a period, for the chosen equipment.
struct FaultTypeRecords {
    struct Run {
        QString equipmentNo; // as stored in the run's first record
        qsizetype first = 0;
        qsizetype count = 0; // 0: the equipment has no record
    };
    std::vector<FaultTypeRecord> records; // run after run, each in date order (one day: entry order)
    std::vector<Run> perEquipment;        // by position in the choice
};

// The record reader of the analyses (the cycle analysis and the reliability run): one fault type's
// records of a period after another, from one prepared statement bound once per type. It walks the
// covering index 故障登记表_故障名称_设备编号_日期 (故障名称, 设备编号, 日期, 序号, 故障时间) in its own
// order, so the rows need no sort and the table itself is never read; the index collates 设备编号
// NOCASE like the column, so records whose numbers differ only in letter case come as one run. The
// rows are read straight from the engine (RawStatement): a million of them through the Qt driver
// cost more in copies than the database spends finding them.
class FaultTypeRecordReader {
public:
    FaultTypeRecordReader(const QSqlDatabase &database, const QDate &start, const QDate &end,
                          const EquipmentChoice &equipment);
    ~FaultTypeRecordReader();
    FaultTypeRecordReader(const FaultTypeRecordReader &) = delete;
    FaultTypeRecordReader &operator=(const FaultTypeRecordReader &) = delete;

    // Nothing when the statement is ready; else the "查询错误: …" text.
    std::optional<QString> failure() const;
    // The chosen equipment's records of one fault type (the others are skipped unread). Nothing, or
    // the failure message when the statement fails or a stored date is not a date.
    std::optional<QString> read(const QString &faultType, FaultTypeRecords &records);

    // The statement (bound: fault type, start, end), for checking its query plan.
    static QString statement();

private:
    std::unique_ptr<RawStatement> m_query;
    QString m_start;
    QString m_end;
    const EquipmentChoice &m_equipment;
};

// Progress over a list of fault types: the whole percent of the list done once an entry is done,
// reported at most once per percent value. With one entry, that entry done is all of it.
class ListProgress {
public:
    ListProgress(qsizetype listSize, std::function<void(int percent)> report);
    void entryDone(qsizetype position);

private:
    qsizetype m_listSize;
    std::function<void(int percent)> m_report;
    int m_lastPercent = -1;
};

} // namespace quorin::db
