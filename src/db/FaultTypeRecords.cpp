#include "db/FaultTypeRecords.h"

#include "db/Dialect.h"

#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <algorithm>

namespace quorin::db {

namespace {

constexpr auto kSelectFaultTypeRecords = R"sql(
SELECT 设备编号, 日期, 故障时间
FROM 故障登记表
WHERE 故障名称 = ? AND 日期 BETWEEN ? AND ?
ORDER BY 设备编号, 日期, 序号)sql";

// Every fault type in one ordered statement. In SQLite the unary plus keeps the planner off the date
// index (it would read the period's rows from there and sort them all); the covering index in its own
// order needs no sort. The server plans for itself.
constexpr DialectStatement kSelectFaultLogPass{
    R"sql(
SELECT 故障名称, 设备编号, 日期, 故障时间
FROM 故障登记表
WHERE +日期 BETWEEN ? AND ?
ORDER BY 故障名称, 设备编号, 日期, 序号)sql",
    R"sql(
SELECT 故障名称, 设备编号, 日期, 故障时间
FROM 故障登记表
WHERE 日期 BETWEEN ? AND ?
ORDER BY 故障名称, 设备编号, 日期, 序号)sql"};

// On a server, a period that spans the whole log needs no test of each row's date: the pass walks
// the index from end to end all the same, and the test costs the server about a tenth of its time.
constexpr auto kSelectWholeFaultLog = R"sql(
SELECT 故障名称, 设备编号, 日期, 故障时间
FROM 故障登记表
ORDER BY 故障名称, 设备编号, 日期, 序号)sql";

constexpr auto kSelectFaultLogExtent = R"sql(
SELECT min(日期), max(日期) FROM 故障登记表)sql";

// A planner setting of the connection for one statement's run, set back when the run is over. Through
// set_config: the driver prepares every statement, and SET cannot be prepared.
class ScopedServerSetting {
public:
    ScopedServerSetting(const QSqlDatabase &database, bool wanted, const QString &name, const QString &value)
        : m_database(database), m_name(name)
    {
        if (!wanted)
            return;
        // Unset, the statement runs in the server's own plan: slower, the same rows.
        QString ignored;
        const SqlOutcome before = ExecuteSql(m_database, QStringLiteral("SELECT current_setting(?)"), {name}, ignored);
        if (!before || !before.records || before.records->isEmpty())
            return;
        m_before = before.records->text(0, 0);
        m_set = bool(ExecuteSql(m_database, QStringLiteral("SELECT set_config(?, ?, false)"), {name, value}, ignored));
    }
    ~ScopedServerSetting()
    {
        QString ignored;
        if (m_set)
            ExecuteSql(m_database, QStringLiteral("SELECT set_config(?, ?, false)"), {m_name, m_before}, ignored);
    }
    ScopedServerSetting(const ScopedServerSetting &) = delete;
    ScopedServerSetting &operator=(const ScopedServerSetting &) = delete;

private:
    QSqlDatabase m_database;
    QString m_name;
    QString m_before;
    bool m_set = false;
};

// Appends the current row's record to `records` when its equipment is chosen; a run starts where the
// equipment number differs from the run's other than in ASCII letter case, as the index groups them.
class RunTracker {
public:
    explicit RunTracker(const EquipmentChoice &equipment) : m_equipment(equipment) {}

    void restart() { m_inRun = false; }

    // Nothing, or the failure message of a stored date that is not a date.
    std::optional<QString> add(const RawStatement &query, int equipmentColumn, FaultTypeRecords &records)
    {
        const QByteArrayView bytes = query.textBytes(equipmentColumn);
        if (!m_inRun || !sameFoldedBytes(bytes, m_runBytes)) {
            m_runNumber = QString::fromUtf8(bytes.data(), bytes.size());
            m_position = m_equipment.positionOf(m_runNumber);
            if (m_position >= 0)
                records.perEquipment[size_t(m_position)] = {m_runNumber, qsizetype(records.records.size()), 0};
            m_runBytes = bytes.toByteArray();
            m_inRun = true;
        }
        if (m_position < 0)
            return std::nullopt;
        const QDate date = query.date(equipmentColumn + 1);
        if (!date.isValid()) // not a date: only a file written by another tool
            return queryErrorMessage(QStringLiteral("故障登记表中设备 %1 的记录日期无效").arg(m_runNumber));
        records.records.push_back({date, query.real(equipmentColumn + 2)});
        ++records.perEquipment[size_t(m_position)].count;
        return std::nullopt;
    }

private:
    const EquipmentChoice &m_equipment;
    QByteArray m_runBytes; // the stored number of the run being read
    QString m_runNumber;
    qsizetype m_position = -1;
    bool m_inRun = false;
};

void clearRecords(FaultTypeRecords &records, qsizetype equipmentCount)
{
    records.records.clear();
    records.perEquipment.assign(size_t(equipmentCount), FaultTypeRecords::Run{});
}

} // namespace

EquipmentChoice::EquipmentChoice(const QStringList &numbers)
{
    for (const QString &number : numbers) {
        const QString key = foldAsciiCase(number);
        if (m_positions.contains(key))
            continue;
        m_positions.insert(key, m_numbers.size());
        m_numbers << number;
    }
}

qsizetype EquipmentChoice::positionOf(const QString &number) const
{
    return m_positions.value(foldAsciiCase(number), -1);
}

FaultLogReading chosenReading(FaultLogReading reading, Engine engine, qsizetype chosenFaultTypes,
                              qsizetype offeredFaultTypes)
{
    if (reading != FaultLogReading::Automatic)
        return reading;
    return engine == Engine::PostgreSQL && chosenFaultTypes >= kOnePassFromFaultTypes && chosenFaultTypes * 4 >= offeredFaultTypes
               ? FaultLogReading::OnePass
               : FaultLogReading::PerFaultType;
}

FaultTypeRecordReader::FaultTypeRecordReader(const QSqlDatabase &database, const QDate &start, const QDate &end,
                                             const EquipmentChoice &equipment)
    : m_database(database),
      m_query(std::make_unique<RawStatement>(database, statement(), RawStatement::ServerRows::Binary)),
      m_start(dateText(start)),
      m_end(dateText(end)),
      m_startDate(start),
      m_endDate(end),
      m_equipment(equipment)
{
}

FaultTypeRecordReader::~FaultTypeRecordReader() = default;

QString FaultTypeRecordReader::statement()
{
    return QString::fromUtf8(kSelectFaultTypeRecords);
}

QString FaultTypeRecordReader::passStatement(const QSqlDatabase &database)
{
    return kSelectFaultLogPass.text(database);
}

std::optional<QString> FaultTypeRecordReader::failure() const
{
    if (m_query->ok())
        return std::nullopt;
    return m_query->errorMessage();
}

std::optional<QString> FaultTypeRecordReader::read(const QString &faultType, FaultTypeRecords &records)
{
    clearRecords(records, m_equipment.size());
    RawStatement &query = *m_query;
    query.reset();
    query.bind(1, faultType);
    query.bind(2, m_start);
    query.bind(3, m_end);
    RunTracker runs(m_equipment);
    for (RawStatement::Step step; (step = query.step()) != RawStatement::Step::Done;) {
        if (step == RawStatement::Step::Error) {
            const QString message = query.errorMessage();
            query.reset();
            return message;
        }
        if (std::optional<QString> failure = runs.add(query, 0, records)) {
            query.reset();
            return failure;
        }
    }
    query.reset();
    return std::nullopt;
}

std::optional<QString> FaultTypeRecordReader::readEach(const QStringList &faultTypes, FaultLogReading reading,
                                                       const TakeRecords &take)
{
    if (chosenReading(reading, engineOf(m_database), faultTypes.size(), faultTypes.size()) == FaultLogReading::OnePass)
        return readInOnePass(faultTypes, take);
    FaultTypeRecords records;
    for (qsizetype i = 0; i < faultTypes.size(); ++i) {
        if (std::optional<QString> failure = read(faultTypes[i], records))
            return failure;
        take(i, records);
    }
    return std::nullopt;
}

std::optional<QString> FaultTypeRecordReader::readInOnePass(const QStringList &faultTypes, const TakeRecords &take)
{
    // The list's positions of each fault type, as the index groups names (ASCII letter case folded).
    QHash<QString, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < faultTypes.size(); ++i)
        positions[foldAsciiCase(faultTypes[i])] << i;
    std::vector<bool> taken(size_t(faultTypes.size()), false);

    const ServerPass pass = serverPassFor(m_database, m_startDate, m_endDate);
    const bool wholeLog = pass == ServerPass::WholeLog;
    // The server's own choice for a long period would be the date index and a sort of the period's
    // records by name, priced as if comparing citext names cost no more than comparing numbers.
    const ScopedServerSetting walk(m_database, pass == ServerPass::WalkIndex, QStringLiteral("enable_sort"),
                                   QStringLiteral("off"));
    RawStatement query(m_database, wholeLog ? QString::fromUtf8(kSelectWholeFaultLog) : passStatement(m_database),
                       RawStatement::ServerRows::Binary);
    if (!query.ok())
        return query.errorMessage();
    if (!wholeLog) {
        query.bind(1, m_start);
        query.bind(2, m_end);
    }

    FaultTypeRecords records;
    RunTracker runs(m_equipment);
    QByteArray typeBytes;                    // the stored name of the fault type being read
    const QList<qsizetype> *typePositions = nullptr; // its positions in the list; none: not chosen
    bool inType = false;
    const auto finishType = [&] {
        if (!typePositions)
            return;
        for (const qsizetype position : *typePositions) {
            taken[size_t(position)] = true;
            take(position, records);
        }
        typePositions = nullptr;
    };
    for (RawStatement::Step step; (step = query.step()) != RawStatement::Step::Done;) {
        if (step == RawStatement::Step::Error)
            return query.errorMessage();
        if (wholeLog) {
            // A record stored since the log's extent was read: outside the period, it is not read.
            const QDate date = query.date(2);
            if (!date.isValid() || date < m_startDate || date > m_endDate)
                continue;
        }
        const QByteArrayView type = query.textBytes(0);
        if (!inType || !sameFoldedBytes(type, typeBytes)) {
            finishType();
            const auto found = positions.constFind(foldAsciiCase(QString::fromUtf8(type.data(), type.size())));
            if (found != positions.cend() && !taken[size_t(found->first())]) {
                typePositions = &*found;
                clearRecords(records, m_equipment.size());
                runs.restart();
            }
            typeBytes = type.toByteArray();
            inType = true;
        }
        if (!typePositions)
            continue;
        if (std::optional<QString> failure = runs.add(query, 1, records))
            return failure;
    }
    finishType();
    // The chosen fault types without a record in the period.
    clearRecords(records, m_equipment.size());
    for (qsizetype i = 0; i < faultTypes.size(); ++i) {
        if (!taken[size_t(i)])
            take(i, records);
    }
    return std::nullopt;
}

ServerPass serverPassFor(const QSqlDatabase &database, const QDate &start, const QDate &end)
{
    if (engineOf(database) != Engine::PostgreSQL)
        return ServerPass::NotAServer;
    RawStatement extent(database, QString::fromUtf8(kSelectFaultLogExtent));
    if (!extent.ok() || extent.step() != RawStatement::Step::Row)
        return ServerPass::ServerPlans; // the pass then says what failed
    if (extent.isNull(0))
        return ServerPass::WholeLog; // no record at all
    const QDate first = extent.date(0);
    const QDate last = extent.date(1);
    if (!first.isValid() || !last.isValid()) // ±infinity: a span no share is taken of
        return ServerPass::ServerPlans;
    if (start <= first && last <= end)
        return ServerPass::WholeLog;
    const QDate from = std::max(start, first);
    const QDate to = std::min(end, last);
    // Measured on 1M and 5M records: sorting the period's records costs the server about as much as
    // walking the whole index at 1/36 (1M) to 1/45 (5M) of the log's days.
    constexpr qint64 kWalkFromShare = 40;
    return from <= to && (from.daysTo(to) + 1) * kWalkFromShare >= first.daysTo(last) + 1 ? ServerPass::WalkIndex
                                                                                        : ServerPass::ServerPlans;
}

ListProgress::ListProgress(qsizetype listSize, std::function<void(int percent)> report)
    : m_listSize(listSize), m_report(std::move(report))
{
}

void ListProgress::entryDone(qsizetype position)
{
    const int percent = m_listSize <= 1 ? 100 : int(qint64(position) * 100 / qint64(m_listSize - 1));
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_report)
        m_report(percent);
}

} // namespace quorin::db
