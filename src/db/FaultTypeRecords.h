#pragma once

#include "db/DatabaseUrl.h"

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

// How the chosen fault types' records are read: one statement per fault type (seeks into the covering
// index, best for a short list), or one ordered statement over every fault type whose rows change type
// and equipment as the index keys change (one pass, and one round trip on a server).
enum class FaultLogReading { Automatic, PerFaultType, OnePass };

// The automatic choice. On a server, from this many chosen fault types on, and a quarter of the offered
// list, one pass (one round trip instead of one per type; below it the seeks skip the unchosen types'
// rows the pass would carry over the wire). In a data file the statements per type are measured faster
// even for every type (the pass reads one column more per row through the engine's locked calls).
inline constexpr qsizetype kOnePassFromFaultTypes = 16;
FaultLogReading chosenReading(FaultLogReading reading, Engine engine, qsizetype chosenFaultTypes,
                              qsizetype offeredFaultTypes);

// The record reader of the analyses (the cycle analysis and the reliability run). It walks the
// covering index 故障登记表_故障名称_设备编号_日期 (故障名称, 设备编号, 日期, 序号, 故障时间) in its own
// order, so the rows need no sort and the table itself is never read; the index collates 故障名称 and
// 设备编号 NOCASE like the columns, so records whose names differ only in letter case come as one run.
// The rows are read straight from the engine (RawStatement, streamed from a server): a million of them
// through the Qt driver cost more in copies than the database spends finding them.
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

    // Every fault type of `faultTypes` read, and `take(position in faultTypes, its records)` called once
    // for each: in list order when read per fault type, in index order in one pass (entries the pass does
    // not meet, with no record, come last and empty). Entries naming one fault type in two letter cases
    // get the same records. Nothing, or the failure message (then `take` may have seen part of the list).
    using TakeRecords = std::function<void(qsizetype position, const FaultTypeRecords &records)>;
    std::optional<QString> readEach(const QStringList &faultTypes, FaultLogReading reading, const TakeRecords &take);

    // The statement of one fault type (bound: fault type, start, end), for checking its query plan.
    static QString statement();
    // The one-pass statement in the engine's dialect (bound: start, end).
    static QString passStatement(const QSqlDatabase &database);

private:
    std::optional<QString> readInOnePass(const QStringList &faultTypes, const TakeRecords &take);

    const QSqlDatabase m_database;
    std::unique_ptr<RawStatement> m_query;
    QString m_start;
    QString m_end;
    QDate m_startDate;
    QDate m_endDate;
    const EquipmentChoice &m_equipment;
};

// How the one pass over a period is run, from the log's extent as read just now. On a server: with no
// test of the rows' dates when the period holds every stored date (or there is no record); walking the
// name index when the period holds a long share of the log's days; else in the server's own plan (the
// date index and a sort). A data file always walks the name index.
enum class ServerPass { NotAServer, WholeLog, WalkIndex, ServerPlans };
ServerPass serverPassFor(const QSqlDatabase &database, const QDate &start, const QDate &end);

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
