#include "inspection/DueInspections.h"

#include "db/DataStore.h"
#include "db/MaintenanceSchema.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "inspection/WorkRecords.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorin::inspection {

namespace {

constexpr auto kSelectWindowRecords = R"sql(
SELECT 设备编号, 故障名称, 日期
FROM 故障登记表
WHERE 日期 BETWEEN ? AND ?
ORDER BY 日期, 序号)sql";

// All the work, read on its covering pair index (work after today is left out as it is read).
constexpr auto kSelectWork = R"sql(
SELECT 设备编号, 故障名称, 日期, 作业, 结果
FROM 维修作业表)sql";

constexpr auto kSelectRegister = R"sql(
SELECT 设备编号, 设备名称, 型号, 位置, 投用日期 FROM 设备信息表)sql";

constexpr auto kSelectPairHistory = R"sql(
SELECT 序号, 日期, 班次, 故障时间, 故障次数
FROM 故障登记表
WHERE 故障名称 = ? AND 设备编号 = ?
ORDER BY 日期 DESC, 序号 DESC)sql";

bool chosen(const QStringList &names, const QString &value)
{
    if (names.isEmpty())
        return true;
    const QString key = foldAsciiCase(value);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return foldAsciiCase(name) == key; });
}

struct RegisteredEquipment {
    QString name;
    QString model;
    QString location;
    QDate inService; // 投用日期
};

struct PairRecords {
    QString equipmentNo; // as first seen
    QString faultType;
    std::vector<QDate> records; // in date order
};

struct PairWork {
    std::vector<QDate> renewals; // in date order
    QDate lastSoundInspection;
};

bool readRegister(const QSqlDatabase &database, QHash<QString, RegisteredEquipment> &equipment, QString &message)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromUtf8(kSelectRegister))) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    while (query.next())
        equipment.insert(foldAsciiCase(query.value(0).toString()),
                         {query.value(1).toString(), query.value(2).toString().trimmed(), query.value(3).toString(),
                          parseStoredDate(query.value(4).toString().toUtf8())});
    return true;
}

// Each stored spelling of a text, folded as the data file compares it, once: a million rows hold a
// few hundred distinct names.
class FoldedTexts {
public:
    // The id of the folded text; -1 for a text that is blank.
    qint64 idOf(QByteArrayView bytes)
    {
        const std::string_view raw(bytes.data(), size_t(bytes.size()));
        if (const auto found = m_raw.find(raw); found != m_raw.end())
            return found->second;
        const QString text = QString::fromUtf8(bytes);
        qint64 id = -1;
        if (HasText(text)) {
            const QString key = foldAsciiCase(text);
            const auto known = m_folded.constFind(key);
            id = known != m_folded.constEnd() ? *known : m_folded.size();
            if (known == m_folded.constEnd()) {
                m_folded.insert(key, id);
                m_first.append(text);
            }
        }
        m_raw.emplace(std::string(raw), id);
        return id;
    }
    // The spelling first seen.
    const QString &text(qint64 id) const { return m_first[id]; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, qint64, Hash, std::equal_to<>> m_raw;
    QHash<QString, qint64> m_folded;
    QList<QString> m_first;
};

struct PairIndex {
    FoldedTexts equipment;
    FoldedTexts faultTypes;
    std::unordered_map<quint64, qsizetype> pairs; // fault type id << 32 | equipment id -> position

    static quint64 key(qint64 faultType, qint64 equipment) { return (quint64(faultType) << 32) | quint64(equipment); }
};

bool readPairs(const QSqlDatabase &database, const DueParameters &parameters, QList<PairRecords> &pairs, PairIndex &index,
               QString &message)
{
    // Read straight from the engine: the Qt driver's copy of every value costs more than the reading.
    db::RawStatement query(database, QString::fromUtf8(kSelectWindowRecords));
    if (!query.ok()) {
        message = query.errorMessage();
        return false;
    }
    query.bind(1, dateText(parameters.lookBackStart()));
    query.bind(2, dateText(parameters.today));
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            message = query.errorMessage();
            return false;
        }
        const qint64 equipment = index.equipment.idOf(query.textBytes(0));
        const qint64 faultType = index.faultTypes.idOf(query.textBytes(1));
        const QDate date = parseStoredDate(query.textBytes(2));
        if (equipment < 0 || faultType < 0 || !date.isValid())
            continue;
        const auto [found, added] = index.pairs.try_emplace(PairIndex::key(faultType, equipment), pairs.size());
        if (added)
            pairs.append(PairRecords{index.equipment.text(equipment), index.faultTypes.text(faultType), {}});
        pairs[found->second].records.push_back(date);
    }
    return true;
}

// Only the work of pairs the look-back window knows matters. Read in stored order (a plain scan),
// each pair's renewals put in date order after.
bool readWork(const QSqlDatabase &database, const DueParameters &parameters, PairIndex &index,
              QHash<qsizetype, PairWork> &work, QString &message)
{
    db::RawStatement query(database, QString::fromUtf8(kSelectWork));
    if (!query.ok()) {
        message = query.errorMessage();
        return false;
    }
    const QByteArray inspection = QByteArray(db::kWorkInspection);
    const QByteArray sound = QByteArray(db::kResultSound);
    const QByteArray replacement = QByteArray(db::kWorkPreventiveReplacement);
    const QByteArray repair = QByteArray(db::kWorkRepair);
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            message = query.errorMessage();
            return false;
        }
        const qint64 equipment = index.equipment.idOf(query.textBytes(0));
        const qint64 faultType = index.faultTypes.idOf(query.textBytes(1));
        if (equipment < 0 || faultType < 0)
            continue;
        const auto found = index.pairs.find(PairIndex::key(faultType, equipment));
        if (found == index.pairs.end())
            continue;
        const QDate date = parseStoredDate(query.textBytes(2));
        if (!date.isValid() || date > parameters.today)
            continue;
        const QByteArrayView action = query.textBytes(3);
        PairWork &pair = work[found->second];
        if (action == replacement || action == repair)
            pair.renewals.push_back(date);
        else if (action == inspection && query.textBytes(4) == sound)
            pair.lastSoundInspection = std::max(pair.lastSoundInspection, date);
    }
    for (PairWork &pair : work)
        std::sort(pair.renewals.begin(), pair.renewals.end());
    return true;
}

// The lives one fit is made from: a fault type's, or a fault type's within one model.
struct TypeSample {
    std::vector<double> complete;
    std::vector<double> suspensions;
    QSet<QString> equipment; // folded numbers of the machines with a failure of the type

    void add(const reliability::FailureSeries &lives)
    {
        complete.insert(complete.end(), lives.completeDays.cbegin(), lives.completeDays.cend());
        suspensions.insert(suspensions.end(), lives.suspensionDays.cbegin(), lives.suspensionDays.cend());
    }
};

// 按型号分组 as the reliability analysis groups: a fault type is fitted within each model; every
// machine of a model is observed from the latest of the look-back start, its 投用日期 and its first
// record in the window, its first life runs from there, and a machine of the model without a failure
// of the type adds a suspension over its observation. Machines without a model are fitted per type
// as when not grouped. Ungrouped, each fault type is one sample and nothing else changes.
class ModelGroups {
public:
    ModelGroups(const DueParameters &parameters, const QHash<QString, RegisteredEquipment> &registered,
                const QList<PairRecords> &records)
        : m_parameters(parameters), m_registered(registered)
    {
        if (!parameters.byModel)
            return;
        for (const PairRecords &pair : records) {
            QDate &first = m_firstRecord[foldAsciiCase(pair.equipmentNo)];
            if (!first.isValid() || pair.records.front() < first)
                first = pair.records.front();
        }
        for (auto machine = registered.cbegin(); machine != registered.cend(); ++machine) {
            if (HasText(machine->model))
                m_machinesOf[foldAsciiCase(machine->model)].append(machine.key());
        }
    }

    QString sampleKey(const QString &faultType, const QString &equipmentNo) const
    {
        const QString type = foldAsciiCase(faultType);
        const QString model = modelOf(equipmentNo);
        return model.isEmpty() ? type : type + QChar(u'\x1f') + model;
    }

    QDate knownLifeStart(const QString &equipmentNo) const
    {
        if (modelOf(equipmentNo).isEmpty())
            return {};
        return observationStart(foldAsciiCase(equipmentNo));
    }

    void addMachinesWithoutFailure(QHash<QString, TypeSample> &samples) const
    {
        if (!m_parameters.byModel)
            return;
        for (auto sample = samples.begin(); sample != samples.end(); ++sample) {
            const qsizetype split = sample.key().indexOf(QChar(u'\x1f'));
            if (split < 0)
                continue;
            for (const QString &machine : m_machinesOf.value(sample.key().mid(split + 1))) {
                if (!sample->equipment.contains(machine))
                    sample->add(reliability::buildFailureSeries(std::vector<QDate>{}, m_parameters.minIntervalDays,
                                                                m_parameters.today, {}, observationStart(machine)));
            }
        }
    }

private:
    QString modelOf(const QString &equipmentNo) const
    {
        if (!m_parameters.byModel)
            return {};
        const auto found = m_registered.constFind(foldAsciiCase(equipmentNo));
        return found == m_registered.constEnd() || !HasText(found->model) ? QString() : foldAsciiCase(found->model);
    }

    QDate observationStart(const QString &foldedNumber) const
    {
        QDate start = m_parameters.lookBackStart();
        for (const QDate &date : {m_registered.value(foldedNumber).inService, m_firstRecord.value(foldedNumber)}) {
            if (date.isValid() && date > start)
                start = date;
        }
        return start;
    }

    const DueParameters &m_parameters;
    const QHash<QString, RegisteredEquipment> &m_registered;
    QHash<QString, QDate> m_firstRecord; // folded number -> first record of any type in the window
    QHash<QString, QStringList> m_machinesOf; // folded model -> folded numbers of its machines
};

} // namespace

qint64 DueResult::count(DueStatus status) const
{
    return std::count_if(rows.cbegin(), rows.cend(), [status](const DueRow &row) { return row.status == status; });
}

bool DueResult::needsAttention() const
{
    return count(DueStatus::Overdue) > 0 || count(DueStatus::Today) > 0;
}

QString dueRecordStatement()
{
    return QString::fromUtf8(kSelectWindowRecords);
}

QString pairHistoryStatement()
{
    return QString::fromUtf8(kSelectPairHistory);
}

DueResult findDueInspections(const QSqlDatabase &database, const DueParameters &parameters, const DueFilter &filter)
{
    DueResult result;
    if (!database.isOpen()) {
        result.message = db::unopenedDatabaseMessage(database);
        return result;
    }
    QHash<QString, RegisteredEquipment> registered;
    QList<PairRecords> records;
    PairIndex index;
    QHash<qsizetype, PairWork> work;
    if (!readRegister(database, registered, result.message) || !readPairs(database, parameters, records, index, result.message)
        || !readWork(database, parameters, index, work, result.message))
        return result;

    // Lives per pair, renewals by work included; per fault type (within its model when grouped) the
    // lives its fit is made from.
    const ModelGroups groups(parameters, registered, records);
    QList<PairHistory> pairs;
    pairs.reserve(records.size());
    QHash<QString, TypeSample> samples;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const PairWork done = work.value(i);
        PairHistory pair{records[i].equipmentNo, records[i].faultType,
                         reliability::buildFailureSeries(records[i].records, parameters.minIntervalDays,
                                                         parameters.today, done.renewals,
                                                         groups.knownLifeStart(records[i].equipmentNo)),
                         done.lastSoundInspection};
        TypeSample &sample = samples[groups.sampleKey(pair.faultType, pair.equipmentNo)];
        sample.add(pair.lives);
        sample.equipment.insert(foldAsciiCase(pair.equipmentNo));
        pairs.append(std::move(pair));
    }
    groups.addMachinesWithoutFailure(samples);
    QHash<QString, TypeLifeModel> models;
    for (auto it = samples.cbegin(); it != samples.cend(); ++it)
        models.insert(it.key(), typeLifeModel(it->complete, it->suspensions, parameters.minIntervalDays));

    for (const PairHistory &pair : pairs) {
        std::optional<DueRow> row = dueRowFor(pair, models.value(groups.sampleKey(pair.faultType, pair.equipmentNo)), parameters);
        if (!row)
            continue;
        ++result.pairs;
        if (row->status == DueStatus::NotListed || !chosen(filter.equipmentNumbers, pair.equipmentNo)
            || !chosen(filter.faultTypes, pair.faultType))
            continue;
        if (row->basis == DueBasis::NotWearingOut) {
            ++result.monitoringPairs;
            if (!parameters.showMonitoring)
                continue;
        }
        const RegisteredEquipment details = registered.value(foldAsciiCase(pair.equipmentNo));
        row->equipmentName = details.name;
        row->model = details.model;
        row->location = details.location;
        result.rows.append(*row);
    }
    std::stable_sort(result.rows.begin(), result.rows.end(), dueRowLess);
    result.ok = true;
    return result;
}

DueResult findDueInspectionsAt(const QString &location, const DueParameters &parameters, const DueFilter &filter)
{
    QString error;
    const std::unique_ptr<db::DataStore> store = db::DataStore::open(location, db::DataStore::OpenMode::ExistingOnly, error);
    if (!store) {
        DueResult failed;
        failed.message = db::queryErrorMessage(error);
        return failed;
    }
    return findDueInspections(store->database(), parameters, filter);
}

bool pairHistory(const QSqlDatabase &database, const QString &equipmentNo, const QString &faultType,
                 db::RecordSet &records, QString &message)
{
    const db::SqlOutcome outcome =
        db::ExecuteSql(database, QString::fromUtf8(kSelectPairHistory).trimmed(), {faultType, equipmentNo}, message);
    if (!outcome.ok || !outcome.records)
        return false;
    records = *outcome.records;
    return true;
}

} // namespace quorin::inspection
