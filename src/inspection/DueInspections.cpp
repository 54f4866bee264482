#include "inspection/DueInspections.h"

#include "db/DataStore.h"
#include "db/MaintenanceSchema.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "inspection/WorkRecords.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// few hundred distinct names. Looked up by its bytes in an open-addressed table, for a lookup per
// cell costs more than reading the cell.
class FoldedTexts {
public:
    FoldedTexts() : m_slots(64) {}

    // The id of the folded text; -1 for a text that is blank. A text seen as `shown` gives the id the
    // spelling the list shows, the first one seen so.
    qint64 idOf(QByteArrayView bytes, bool shown)
    {
        const std::string_view raw(bytes.data(), size_t(bytes.size()));
        const quint64 hash = hashOf(raw);
        const quint32 tag = quint32(hash >> 32);
        size_t slot = size_t(hash) & (m_slots.size() - 1);
        while (m_slots[slot].spelling != kEmpty && (m_slots[slot].tag != tag || !sameBytes(spelling(m_slots[slot].spelling), raw)))
            slot = (slot + 1) & (m_slots.size() - 1);
        if (m_slots[slot].spelling == kEmpty) {
            m_slots[slot] = {tag, quint32(m_spellings.size())};
            m_spellings.push_back({m_bytes.size(), raw.size(), foldedId(QString::fromUtf8(bytes)), false});
            m_bytes.append(raw);
            if (m_spellings.size() * 2 > m_slots.size())
                grow();
            return idOf(bytes, shown);
        }
        Spelling &found = m_spellings[m_slots[slot].spelling];
        if (shown && !found.shown) {
            found.shown = true;
            if (found.id >= 0 && m_shown[found.id].isNull())
                m_shown[found.id] = QString::fromUtf8(bytes);
        }
        return found.id;
    }
    // The id of a text, -1 when it was never seen.
    qint64 knownId(const QString &text) const { return m_folded.value(foldAsciiCase(text), -1); }
    const QString &text(qint64 id) const { return m_shown[id]; }

private:
    static constexpr quint32 kEmpty = 0xffffffff;
    // Eight bytes, so that the table stays in the nearest cache while the rows stream past.
    struct Slot {
        quint32 tag = 0;           // the hash's high half
        quint32 spelling = kEmpty; // position in m_spellings
    };
    struct Spelling {
        size_t offset; // in m_bytes
        size_t size;
        qint64 id;     // -1: a blank text
        bool shown;    // seen where the list shows its texts
    };

    std::string_view spelling(quint32 index) const
    {
        const Spelling &entry = m_spellings[index];
        return std::string_view(m_bytes).substr(entry.offset, entry.size);
    }

    static quint64 load(const char *at, size_t bytes)
    {
        quint64 value = 0;
        std::memcpy(&value, at, bytes);
        return value;
    }

    // Names are short: whole words compared in place, without a call per cell.
    static bool sameBytes(std::string_view left, std::string_view right)
    {
        const size_t size = left.size();
        if (size != right.size())
            return false;
        if (size < 8)
            return size == 0 || (size >= 4 ? load(left.data(), 4) == load(right.data(), 4)
                                                  && load(left.data() + size - 4, 4) == load(right.data() + size - 4, 4)
                                            : left == right);
        for (size_t at = 0; at + 8 < size; at += 8) {
            if (load(left.data() + at, 8) != load(right.data() + at, 8))
                return false;
        }
        return load(left.data() + size - 8, 8) == load(right.data() + size - 8, 8);
    }

    // Whole words, the last one overlapping, then mixed through: numbers differ in their last bytes and
    // the table uses the low bits.
    static quint64 hashOf(std::string_view text)
    {
        const char *at = text.data();
        const size_t size = text.size();
        quint64 hash = 0x9e3779b97f4a7c15ULL ^ size;
        if (size >= 8) {
            for (size_t word = 0; word + 8 < size; word += 8)
                hash = std::rotl(hash ^ load(at + word, 8), 29) * 0xff51afd7ed558ccdULL;
            hash ^= load(at + size - 8, 8);
        } else if (size >= 4) {
            hash ^= load(at, 4) | (load(at + size - 4, 4) << 32);
        } else if (size > 0) {
            hash ^= quint64(quint8(at[0])) | (quint64(quint8(at[size / 2])) << 8) | (quint64(quint8(at[size - 1])) << 16);
        }
        hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdULL;
        hash = (hash ^ (hash >> 33)) * 0xc4ceb9fe1a85ec53ULL;
        return hash ^ (hash >> 33);
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot &entry : old) {
            if (entry.spelling == kEmpty)
                continue;
            size_t slot = size_t(hashOf(spelling(entry.spelling))) & (m_slots.size() - 1);
            while (m_slots[slot].spelling != kEmpty)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = entry;
        }
    }

    qint64 foldedId(const QString &text)
    {
        if (!HasText(text))
            return -1;
        const auto known = m_folded.constFind(foldAsciiCase(text));
        if (known != m_folded.constEnd())
            return *known;
        m_folded.insert(foldAsciiCase(text), m_shown.size());
        m_shown.append(QString());
        return m_shown.size() - 1;
    }

    std::vector<Slot> m_slots; // a power of two, at most half used
    std::vector<Spelling> m_spellings;
    std::string m_bytes; // every stored spelling, one after the other
    QHash<QString, qint64> m_folded;
    QList<QString> m_shown;
};

// Equipment × fault type → a position, by ids: a table per fault type, grown as ids come.
class PairTable {
public:
    static constexpr qint32 kNone = -1;
    qint32 &at(qint64 faultType, qint64 equipment)
    {
        if (qint64(m_byType.size()) <= faultType)
            m_byType.resize(size_t(faultType) + 1);
        std::vector<qint32> &row = m_byType[size_t(faultType)];
        if (qint64(row.size()) <= equipment)
            row.resize(size_t(equipment) + 1, kNone);
        return row[size_t(equipment)];
    }
    qint32 find(qint64 faultType, qint64 equipment) const
    {
        if (faultType < 0 || equipment < 0 || qint64(m_byType.size()) <= faultType)
            return kNone;
        const std::vector<qint32> &row = m_byType[size_t(faultType)];
        return qint64(row.size()) <= equipment ? kNone : row[size_t(equipment)];
    }

private:
    std::vector<std::vector<qint32>> m_byType;
};

struct PairWork {
    std::vector<QDate> renewals; // in date order
    QDate lastSoundInspection;
};

struct Names {
    FoldedTexts equipment;
    FoldedTexts faultTypes;
};

// All the work up to today, by pair: read before the records, so that each pair's lives are built as
// its records come. Read in stored order (a plain scan), each pair's renewals put in date order after.
bool readWork(const QSqlDatabase &database, const DueParameters &parameters, Names &names, PairTable &index,
              std::vector<PairWork> &work, QString &message)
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
        const qint64 equipment = names.equipment.idOf(query.textBytes(0), false);
        const qint64 faultType = names.faultTypes.idOf(query.textBytes(1), false);
        if (equipment < 0 || faultType < 0)
            continue;
        const QDate date = parseStoredDate(query.textBytes(2));
        if (!date.isValid() || date > parameters.today)
            continue;
        const QByteArrayView action = query.textBytes(3);
        const bool renewal = action == replacement || action == repair;
        if (!renewal && !(action == inspection && query.textBytes(4) == sound))
            continue;
        qint32 &position = index.at(faultType, equipment);
        if (position == PairTable::kNone) {
            position = qint32(work.size());
            work.emplace_back();
        }
        PairWork &pair = work[size_t(position)];
        if (renewal)
            pair.renewals.push_back(date);
        else
            pair.lastSoundInspection = std::max(pair.lastSoundInspection, date);
    }
    for (PairWork &pair : work)
        std::sort(pair.renewals.begin(), pair.renewals.end());
    return true;
}

// The lives one fit is made from, a fault type's or a fault type's within one model, counted by day
// as they come: its size does not grow with the log.
struct SampleLives {
    reliability::DayCounter complete;
    reliability::DayCounter suspended;
    void completeLife(double days) { complete.add(days); }
    void suspension(double days) { suspended.add(days); }
};

// One pair while its records come: its lives so far go to its sample, what the list reads stays here.
struct PairState {
    qint64 equipment;
    qint64 faultType;
    qint32 sample;
    QDate lastSoundInspection;
    reliability::LifeStepper stepper;
    PairLives lives;
};

// Where a pair's lives go.
struct PairSink {
    PairLives &lives;
    SampleLives &sample;
    void failure(const QDate &date)
    {
        if (lives.failureCount++ == 0)
            lives.firstFailure = date;
        lives.lastFailure = date;
    }
    void completeLife(double days) { sample.completeLife(days); }
    void suspension(double days) { sample.suspension(days); }
};

// 按型号分组 as the reliability analysis groups: a fault type is fitted within each model; every
// machine of a model is observed from the latest of the look-back start, its 投用日期 and its first
// record in the window, its first life runs from there, and a machine of the model without a record
// of the type adds a suspension over its observation. Machines without a model are fitted per type
// as when not grouped. Ungrouped, each fault type is one sample and nothing else changes.
class Samples {
public:
    Samples(const DueParameters &parameters, const QHash<QString, RegisteredEquipment> &registered, const Names &names)
        : m_parameters(parameters), m_registered(registered), m_names(names)
    {
    }

    // The records come in date order, so a machine's first record is seen before any pair of it is.
    void noteRecord(qint64 equipment, const QDate &date)
    {
        if (!m_parameters.byModel)
            return;
        if (qint64(m_firstRecord.size()) <= equipment)
            m_firstRecord.resize(size_t(equipment) + 1);
        if (!m_firstRecord[size_t(equipment)].isValid())
            m_firstRecord[size_t(equipment)] = date;
    }

    qint32 sampleOf(qint64 faultType, qint64 equipment)
    {
        const qint32 model = modelOf(equipment);
        const auto [found, added] = m_samples.try_emplace(key(faultType, model), qint32(m_lives.size()));
        if (added) {
            m_lives.emplace_back();
            m_keys.push_back({faultType, model});
        }
        return found->second;
    }

    QDate knownLifeStart(qint64 equipment)
    {
        if (modelOf(equipment) < 0)
            return {};
        return observationStart(foldAsciiCase(m_names.equipment.text(equipment)), m_firstRecord[size_t(equipment)]);
    }

    SampleLives &lives(qint32 sample) { return m_lives[size_t(sample)]; }
    qsizetype size() const { return qsizetype(m_lives.size()); }

    // Each machine of a sample's model without a record of its fault type: a suspension over its
    // observation.
    void addMachinesWithoutRecords(const PairTable &pairs)
    {
        if (!m_parameters.byModel)
            return;
        QHash<QString, QStringList> machinesOf; // folded model -> folded numbers
        for (auto machine = m_registered.cbegin(); machine != m_registered.cend(); ++machine) {
            if (HasText(machine->model))
                machinesOf[foldAsciiCase(machine->model)].append(machine.key());
        }
        for (size_t sample = 0; sample < m_keys.size(); ++sample) {
            const auto [faultType, model] = m_keys[sample];
            if (model < 0)
                continue;
            for (const QString &machine : machinesOf.value(m_models[size_t(model)])) {
                const qint64 equipment = m_names.equipment.knownId(machine);
                if (pairs.find(faultType, equipment) != PairTable::kNone)
                    continue;
                const QDate first = equipment >= 0 && equipment < qint64(m_firstRecord.size())
                                        ? m_firstRecord[size_t(equipment)] : QDate();
                reliability::LifeStepper stepper(m_parameters.minIntervalDays, m_parameters.today, nullptr, nullptr,
                                                 observationStart(machine, first));
                stepper.finish(m_lives[sample]);
            }
        }
    }

private:
    static quint64 key(qint64 faultType, qint32 model) { return (quint64(faultType) << 32) | quint32(model); }

    // The machine's model as an id, -1 when not grouped or it has none.
    qint32 modelOf(qint64 equipment)
    {
        if (!m_parameters.byModel)
            return -1;
        if (qint64(m_modelOf.size()) <= equipment)
            m_modelOf.resize(size_t(equipment) + 1, kUnknown);
        qint32 &model = m_modelOf[size_t(equipment)];
        if (model == kUnknown) {
            const auto found = m_registered.constFind(foldAsciiCase(m_names.equipment.text(equipment)));
            model = -1;
            if (found != m_registered.constEnd() && HasText(found->model)) {
                const QString folded = foldAsciiCase(found->model);
                model = qint32(m_models.indexOf(folded));
                if (model < 0) {
                    model = qint32(m_models.size());
                    m_models.append(folded);
                }
            }
        }
        return model;
    }

    QDate observationStart(const QString &foldedNumber, const QDate &firstRecord) const
    {
        QDate start = m_parameters.lookBackStart();
        for (const QDate &date : {m_registered.value(foldedNumber).inService, firstRecord}) {
            if (date.isValid() && date > start)
                start = date;
        }
        return start;
    }

    static constexpr qint32 kUnknown = -2;
    const DueParameters &m_parameters;
    const QHash<QString, RegisteredEquipment> &m_registered;
    const Names &m_names;
    std::vector<QDate> m_firstRecord; // by equipment id: its first record of any type in the window
    std::vector<qint32> m_modelOf;    // by equipment id
    QStringList m_models;             // folded models by id
    std::unordered_map<quint64, qint32> m_samples;
    std::vector<SampleLives> m_lives;
    std::vector<std::pair<qint64, qint32>> m_keys; // fault type and model of each sample
};

// The look-back window's records, read once in date order; each pair's lives are built as they come
// and leave only what the list reads, so the memory held does not grow with the log.
bool readPairs(const QSqlDatabase &database, const DueParameters &parameters, Names &names,
               const PairTable &workIndex, const std::vector<PairWork> &work, PairTable &pairIndex, Samples &samples, std::vector<PairState> &pairs, QString &message)
{
    // Read straight from the engine: the Qt driver's copy of every value costs more than the reading.
    db::RawStatement query(database, QString::fromUtf8(kSelectWindowRecords));
    if (!query.ok()) {
        message = query.errorMessage();
        return false;
    }
    query.bind(1, dateText(parameters.lookBackStart()));
    query.bind(2, dateText(parameters.today));
    QByteArray lastDateText; // rows come in date order: a day's rows share its text
    QDate date;
    // A row's pair lies anywhere in memory. Rows go through in batches: while a batch is read, the
    // places of its pairs in the table are fetched; then its pairs are found (made when new, in row
    // order) and fetched while the batch before is stepped, in row order too.
    struct Pending {
        qint64 equipment;
        qint64 faultType;
        qint32 position;
        QDate date;
    };
    constexpr size_t kBatch = 16;
    std::array<Pending, kBatch> reading, stepping;
    size_t read = 0, toStep = 0;
    const auto findPairs = [&] {
        for (size_t i = 0; i < read; ++i) {
            Pending &row = reading[i];
            qint32 &position = pairIndex.at(row.faultType, row.equipment);
            if (position == PairTable::kNone) {
                const qint32 worked = workIndex.find(row.faultType, row.equipment);
                const PairWork *done = worked == PairTable::kNone ? nullptr : &work[size_t(worked)];
                position = qint32(pairs.size());
                pairs.push_back(PairState{row.equipment, row.faultType, samples.sampleOf(row.faultType, row.equipment),
                                          done ? done->lastSoundInspection : QDate(),
                                          reliability::LifeStepper(parameters.minIntervalDays, parameters.today,
                                                                   done ? done->renewals.data() : nullptr,
                                                                   done ? done->renewals.data() + done->renewals.size() : nullptr,
                                                                   samples.knownLifeStart(row.equipment)),
                                          {}});
            }
            row.position = position;
            const char *state = reinterpret_cast<const char *>(&pairs[size_t(position)]);
            __builtin_prefetch(state);
            __builtin_prefetch(state + sizeof(PairState) - 1);
        }
    };
    const auto stepPairs = [&] {
        for (size_t i = 0; i < toStep; ++i) {
            PairState &pair = pairs[size_t(stepping[i].position)];
            PairSink sink{pair.lives, samples.lives(pair.sample)};
            pair.stepper.record(stepping[i].date, sink);
        }
    };
    const auto nextBatch = [&] {
        findPairs();
        stepPairs();
        std::swap(reading, stepping);
        toStep = read;
        read = 0;
    };
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            message = query.errorMessage();
            return false;
        }
        const qint64 equipment = names.equipment.idOf(query.textBytes(0), true);
        const qint64 faultType = names.faultTypes.idOf(query.textBytes(1), true);
        if (const QByteArrayView dateBytes = query.textBytes(2); dateBytes != lastDateText) {
            lastDateText = dateBytes.toByteArray();
            date = parseStoredDate(dateBytes);
        }
        if (equipment < 0 || faultType < 0 || !date.isValid() || date > parameters.today)
            continue;
        samples.noteRecord(equipment, date);
        __builtin_prefetch(&pairIndex.at(faultType, equipment));
        reading[read++] = {equipment, faultType, PairTable::kNone, date};
        if (read == kBatch)
            nextBatch();
    }
    nextBatch();
    nextBatch();
    return true;
}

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
    Names names;
    PairTable workIndex, pairIndex;
    std::vector<PairWork> work;
    Samples samples(parameters, registered, names);
    std::vector<PairState> states;
    if (!readRegister(database, registered, result.message)
        || !readWork(database, parameters, names, workIndex, work, result.message)
        || !readPairs(database, parameters, names, workIndex, work, pairIndex, samples, states, result.message))
        return result;

    // The running lives end today; machines of a model without a record of a type add theirs.
    for (PairState &state : states) {
        PairSink sink{state.lives, samples.lives(state.sample)};
        state.stepper.finish(sink);
        state.lives.lastRenewal = state.stepper.lifeStart();
    }
    samples.addMachinesWithoutRecords(pairIndex);
    std::vector<TypeLifeModel> models;
    models.reserve(size_t(samples.size()));
    for (qint32 sample = 0; sample < samples.size(); ++sample) {
        const SampleLives &lives = samples.lives(sample);
        models.push_back(typeLifeModel(lives.complete.tally(), lives.suspended.tally(), parameters.minIntervalDays));
    }

    for (const PairState &state : states) {
        const PairHistory pair{names.equipment.text(state.equipment), names.faultTypes.text(state.faultType), state.lives,
                               state.lastSoundInspection};
        std::optional<DueRow> row = dueRowFor(pair, models[size_t(state.sample)], parameters);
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
