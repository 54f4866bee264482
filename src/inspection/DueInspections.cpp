#include "inspection/DueInspections.h"

#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/DataStore.h"
#include "db/MaintenanceSchema.h"
#include "inspection/FaultTypeFit.h"
#include "inspection/WorkRecords.h"
#include "reliability/FailureSeries.h"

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

// The work of the look-back window's pairs up to today, in the order it was done.
constexpr auto kSelectWork = R"sql(
SELECT 设备编号, 故障名称, 日期, 作业, 结果
FROM 维修作业表
WHERE 日期 <= ?
ORDER BY 日期, 序号)sql";

constexpr auto kSelectRegister = R"sql(
SELECT 设备编号, 设备名称 FROM 设备信息表)sql";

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

struct PairRecords {
    QString equipmentNo; // as first seen
    QString faultType;
    std::vector<reliability::FaultRecord> records; // in date order, same date by 序号 (the statement's order)
};

bool readRegister(const QSqlDatabase &database, QHash<QString, QString> &names, QString &message)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromUtf8(kSelectRegister))) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    while (query.next())
        names.insert(foldAsciiCase(query.value(0).toString()), query.value(1).toString());
    return true;
}

bool readPairs(const QSqlDatabase &database, const DueParameters &parameters, QList<PairRecords> &pairs,
               QString &message)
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
    QHash<QString, qsizetype> index;
    while (query.next()) {
        const QString equipment = query.value(0).toString();
        const QString faultType = query.value(1).toString();
        const QDate date = parseStoredDate(query.value(2).toString().toLatin1());
        if (!HasText(equipment) || !HasText(faultType) || !date.isValid())
            continue;
        const QString key = pairKey(equipment, faultType);
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, pairs.size());
            pairs.append(PairRecords{equipment, faultType, {}});
        }
        pairs[*found].records.push_back(reliability::FaultRecord{date, 0});
    }
    if (query.lastError().isValid()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    return true;
}

bool readWork(const QSqlDatabase &database, const QDate &today, QHash<QString, PairWork> &work, QString &message)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromUtf8(kSelectWork))) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    query.addBindValue(dateText(today));
    if (!query.exec()) {
        message = db::queryErrorMessage(query.lastError());
        return false;
    }
    while (query.next()) {
        const QDate date = parseStoredDate(db::engineNeutralValue(query.value(2)).toString().toLatin1());
        if (!date.isValid())
            continue;
        PairWork &pair = work[pairKey(query.value(0).toString(), query.value(1).toString())];
        const QString action = query.value(3).toString();
        if (renews(action))
            pair.lastRenewal = date;
        else if (action == QString::fromUtf8(db::kWorkInspection) && query.value(4).toString() == QString::fromUtf8(db::kResultSound))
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
    QHash<QString, QString> names;
    QList<PairRecords> records;
    QHash<QString, PairWork> work;
    if (!readRegister(database, names, result.message) || !readPairs(database, parameters, records, result.message)
        || !readWork(database, parameters.today, work, result.message))
        return result;

    // Failures per pair, and per fault type the intervals and suspensions its fit is made from.
    QList<PairFailures> pairs;
    pairs.reserve(records.size());
    struct TypeSample {
        std::vector<double> complete;
        std::vector<double> suspensions;
    };
    QHash<QString, TypeSample> samples;
    for (const PairRecords &pair : records) {
        const reliability::FailureSeries series =
            reliability::buildFailureSeries(pair.records, parameters.minIntervalDays, parameters.today);
        TypeSample &sample = samples[foldAsciiCase(pair.faultType)];
        sample.complete.insert(sample.complete.end(), series.completeDays.cbegin(), series.completeDays.cend());
        if (series.suspensionDays)
            sample.suspensions.push_back(*series.suspensionDays);
        pairs.append(PairFailures{pair.equipmentNo, pair.faultType,
                                  QList<QDate>(series.failureDates.cbegin(), series.failureDates.cend()),
                                  pair.records.empty() ? QDate() : pair.records.back().date});
    }
    QHash<QString, std::optional<reliability::WeibullFit>> fits;
    for (auto it = samples.cbegin(); it != samples.cend(); ++it)
        fits.insert(it.key(), faultTypeFit(it->complete, it->suspensions));

    for (const PairFailures &pair : pairs) {
        std::optional<DueRow> row =
            dueRowFor(pair, fits.value(foldAsciiCase(pair.faultType)), parameters, work.value(pairKey(pair.equipmentNo, pair.faultType)));
        if (!row)
            continue;
        ++result.pairs;
        if (row->status == DueStatus::NotListed || !chosen(filter.equipmentNumbers, pair.equipmentNo)
            || !chosen(filter.faultTypes, pair.faultType))
            continue;
        row->equipmentName = names.value(foldAsciiCase(pair.equipmentNo));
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
