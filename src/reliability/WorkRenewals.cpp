#include "reliability/WorkRenewals.h"

#include "db/MaintenanceSchema.h"
#include "db/RawStatement.h"
#include "db/TextHelpers.h"

#include <algorithm>

namespace quorin::reliability {

namespace {

// On the work table's pair index (故障名称, 设备编号, 日期, 序号, 作业, 结果): no table read.
constexpr auto kSelectRenewals = R"sql(
SELECT 设备编号, 日期
FROM 维修作业表
WHERE 故障名称 = ? AND 日期 BETWEEN ? AND ? AND 作业 IN (?, ?))sql";

// Every fault type's renewals of the period at once.
constexpr auto kSelectAllRenewals = R"sql(
SELECT 设备编号, 日期, 故障名称
FROM 维修作业表
WHERE 日期 BETWEEN ? AND ? AND 作业 IN (?, ?))sql";

} // namespace

WorkRenewalReader::WorkRenewalReader(const QSqlDatabase &database, const QDate &start, const QDate &end,
                                     const db::EquipmentChoice &equipment)
    : m_query(std::make_unique<db::RawStatement>(
          database, QString::fromUtf8(db::engineOf(database) == db::Engine::PostgreSQL ? kSelectAllRenewals : kSelectRenewals))),
      m_allAtOnce(db::engineOf(database) == db::Engine::PostgreSQL),
      m_start(dateText(start)),
      m_end(dateText(end)),
      m_equipment(equipment)
{
}

WorkRenewalReader::~WorkRenewalReader() = default;

std::optional<QString> WorkRenewalReader::failure() const
{
    if (m_query->ok())
        return std::nullopt;
    return m_query->errorMessage();
}

std::optional<QString> WorkRenewalReader::read(const QString &faultType, std::vector<std::vector<QDate>> &renewals)
{
    if (m_allAtOnce) {
        if (!m_allRead) {
            if (std::optional<QString> failure = readAll())
                return failure;
        }
        const auto found = m_byFaultType.constFind(foldAsciiCase(faultType));
        if (found != m_byFaultType.cend())
            renewals = *found;
        else
            renewals.assign(size_t(m_equipment.size()), {});
        return std::nullopt;
    }
    renewals.assign(size_t(m_equipment.size()), {});
    db::RawStatement &query = *m_query;
    query.reset();
    query.bind(1, faultType);
    query.bind(2, m_start);
    query.bind(3, m_end);
    query.bind(4, QString::fromUtf8(db::kWorkPreventiveReplacement));
    query.bind(5, QString::fromUtf8(db::kWorkRepair));
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            const QString message = query.errorMessage();
            query.reset();
            return message;
        }
        const qsizetype position = m_equipment.positionOf(query.text(0));
        const QDate date = parseStoredDate(query.textBytes(1));
        if (position >= 0 && date.isValid())
            renewals[size_t(position)].push_back(date);
    }
    query.reset();
    for (std::vector<QDate> &dates : renewals)
        std::sort(dates.begin(), dates.end());
    return std::nullopt;
}

std::optional<QString> WorkRenewalReader::readAll()
{
    m_byFaultType.clear();
    db::RawStatement &query = *m_query;
    query.reset();
    query.bind(1, m_start);
    query.bind(2, m_end);
    query.bind(3, QString::fromUtf8(db::kWorkPreventiveReplacement));
    query.bind(4, QString::fromUtf8(db::kWorkRepair));
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            const QString message = query.errorMessage();
            query.reset();
            m_byFaultType.clear();
            return message;
        }
        const qsizetype position = m_equipment.positionOf(query.text(0));
        const QDate date = parseStoredDate(query.textBytes(1));
        if (position < 0 || !date.isValid())
            continue;
        Renewals &renewals = m_byFaultType[foldAsciiCase(query.text(2))];
        if (renewals.empty())
            renewals.resize(size_t(m_equipment.size()));
        renewals[size_t(position)].push_back(date);
    }
    query.reset();
    for (Renewals &renewals : m_byFaultType) {
        for (std::vector<QDate> &dates : renewals)
            std::sort(dates.begin(), dates.end());
    }
    m_allRead = true;
    return std::nullopt;
}

} // namespace quorin::reliability
