#include "inspection/DueInspections.h"

#include "db/DataStore.h"
#include "db/MaintenanceSchema.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "inspection/WorkRecords.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace quorin::inspection {

namespace {

constexpr auto kSelectWindowRecords = R"sql(
SELECT 设备编号, 故障名称, 日期
FROM 故障登记表
WHERE 日期 BETWEEN ? AND ?
ORDER BY 日期, 序号)sql";

// The work up to today, in the order it was done.
constexpr auto kSelectWork = R"sql(
SELECT 设备编号, 故障名称, 日期, 作业, 结果
FROM 维修作业表
WHERE 日期 <= ?
ORDER BY 日期, 序号)sql";

constexpr auto kSelectRegister = R"sql(
SELECT 设备编号, 设备名称, 型号, 位置 FROM 设备信息表)sql";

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

QString pairKey(const QString &equipment, const QString &faultType)
{
    // A separator no typed text holds keeps "A|B" + "C" apart from "A" + "B|C".
    return foldAsciiCase(faultType) + QChar(0x1F) + foldAsciiCase(equipment);
}

struct RegisteredEquipment {
    QString name;
    QString model;
    QString location;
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

QDate storedDate(const QVariant &value)
{
    return parseStoredDate(db::engineNeutralValue(value).toString().toLatin1());
}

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
                         {query.value(1).toString(), query.value(2).toString(), query.value(3).toString()});
    return true;
}

bool readPairs(const QSqlDatabase &database, const DueParameters &parameters, QList<PairRecords> &pairs,
               QHash<QString, qsizetype> &index, QString &message)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromUtf8(kSelectWindowRecords))) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    query.addBindValue(dateText(parameters.lookBackStart()));
    query.addBindValue(dateText(parameters.today));
    if (!query.exec()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    while (query.next()) {
        const QString equipment = query.value(0).toString();
        const QString faultType = query.value(1).toString();
        const QDate date = storedDate(query.value(2));
        if (!HasText(equipment) || !HasText(faultType) || !date.isValid())
            continue;
        const QString key = pairKey(equipment, faultType);
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, pairs.size());
            pairs.append(PairRecords{equipment, faultType, {}});
        }
        pairs[*found].records.push_back(date);
    }
    if (query.lastError().isValid()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    return true;
}

// Only the work of pairs the look-back window knows matters.
bool readWork(const QSqlDatabase &database, const DueParameters &parameters, const QHash<QString, qsizetype> &index,
              QHash<qsizetype, PairWork> &work, QString &message)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromUtf8(kSelectWork))) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    query.addBindValue(dateText(parameters.today));
    if (!query.exec()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    const QString inspection = QString::fromUtf8(db::kWorkInspection);
    const QString sound = QString::fromUtf8(db::kResultSound);
    while (query.next()) {
        const auto found = index.constFind(pairKey(query.value(0).toString(), query.value(1).toString()));
        if (found == index.constEnd())
            continue;
        const QDate date = storedDate(query.value(2));
        if (!date.isValid())
            continue;
        const QString action = query.value(3).toString();
        PairWork &pair = work[*found];
        if (renews(action))
            pair.renewals.push_back(date);
        else if (action == inspection && query.value(4).toString() == sound)
            pair.lastSoundInspection = date;
    }
    if (query.lastError().isValid()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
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
    QList<PairRecords> records;
    QHash<QString, qsizetype> index;
    QHash<qsizetype, PairWork> work;
    if (!readRegister(database, registered, result.message) || !readPairs(database, parameters, records, index, result.message)
        || !readWork(database, parameters, index, work, result.message))
        return result;

    // Lives per pair, renewals by work included; per fault type the lives its fit is made from.
    QList<PairHistory> pairs;
    pairs.reserve(records.size());
    struct TypeSample {
        std::vector<double> complete;
        std::vector<double> suspensions;
    };
    QHash<QString, TypeSample> samples;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const PairWork done = work.value(i);
        PairHistory pair{records[i].equipmentNo, records[i].faultType,
                         reliability::buildRenewalLives(records[i].records, done.renewals, parameters.minIntervalDays,
                                                        parameters.today),
                         done.lastSoundInspection};
        TypeSample &sample = samples[foldAsciiCase(pair.faultType)];
        sample.complete.insert(sample.complete.end(), pair.lives.completeDays.cbegin(), pair.lives.completeDays.cend());
        sample.suspensions.insert(sample.suspensions.end(), pair.lives.suspensionDays.cbegin(),
                                  pair.lives.suspensionDays.cend());
        pairs.append(std::move(pair));
    }
    QHash<QString, TypeLifeModel> models;
    for (auto it = samples.cbegin(); it != samples.cend(); ++it)
        models.insert(it.key(), typeLifeModel(it->complete, it->suspensions));

    for (const PairHistory &pair : pairs) {
        std::optional<DueRow> row = dueRowFor(pair, models.value(foldAsciiCase(pair.faultType)), parameters);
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
