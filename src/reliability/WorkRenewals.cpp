/*
 * Reads the dates on which preventive replacements and repairs renewed each chosen equipment
 * within a period, one fault type at a time, as lists indexed by the equipment's position in the
 * choice. On PostgreSQL the first read runs a single statement for all fault types and fills a
 * cache keyed by the case-folded name, which serves every later read. On other engines each read
 * binds the fault type and runs its own statement. Both paths go through readRenewals, which binds
 * the period and the two work kinds, steps the rows and resets the statement so it can run again.
 */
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

// Work is read in stored order.
void putInDateOrder(std::vector<std::vector<QDate>> &renewals)
{
    // Each equipment's dates are sorted on their own, and the lists stay indexed by equipment
    // position.
    for (std::vector<QDate> &dates : renewals)
        std::sort(dates.begin(), dates.end());
}

} // namespace

// The equipment choice is held by reference, so it must outlive the reader; one engine test picks
// both the statement text and the mode, so the two agree.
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
            // A failed read leaves m_allRead false, so the next fault type asked for runs the
            // query again.
            if (std::optional<QString> failure = readAll())
                return failure;
        }
        const auto found = m_byFaultType.constFind(foldAsciiCase(faultType));
        // A fault type with no renewals in the period still gets one empty list per chosen
        // equipment.
        if (found != m_byFaultType.cend())
            renewals = *found;
        else
            renewals.assign(size_t(m_equipment.size()), {});
        return std::nullopt;
    }
    renewals.assign(size_t(m_equipment.size()), {});
    m_query->reset();
    // In this statement the fault type is parameter 1, so the period starts at 2; readAll's
    // statement has no fault type and starts at 1.
    m_query->bind(1, faultType);
    if (std::optional<QString> failure = readRenewals(2, [&renewals](qsizetype position, const QDate &date) {
            renewals[size_t(position)].push_back(date);
        }))
        return failure;
    putInDateOrder(renewals);
    return std::nullopt;
}

std::optional<QString> WorkRenewalReader::readAll()
{
    m_byFaultType.clear();
    m_query->reset();
    const db::RawStatement &query = *m_query;
    const std::optional<QString> failure = readRenewals(1, [this, &query](qsizetype position, const QDate &date) {
        // Column 2 of the current row names the fault type; its lists are sized to the whole
        // choice at the first renewal seen for it.
        Renewals &renewals = m_byFaultType[foldAsciiCase(query.text(2))];
        if (renewals.empty())
            renewals.resize(size_t(m_equipment.size()));
        renewals[size_t(position)].push_back(date);
    });
    if (failure) {
        m_byFaultType.clear();
        return failure;
    }
    for (Renewals &renewals : m_byFaultType)
        putInDateOrder(renewals);
    m_allRead = true;
    return std::nullopt;
}

std::optional<QString> WorkRenewalReader::readRenewals(int firstPeriodParameter,
                                                       const std::function<void(qsizetype, const QDate &)> &add)
{
    db::RawStatement &query = *m_query;
    query.bind(firstPeriodParameter, m_start);
    query.bind(firstPeriodParameter + 1, m_end);
    query.bind(firstPeriodParameter + 2, QString::fromUtf8(db::kWorkPreventiveReplacement));
    query.bind(firstPeriodParameter + 3, QString::fromUtf8(db::kWorkRepair));
    for (db::RawStatement::Step step; (step = query.step()) != db::RawStatement::Step::Done;) {
        if (step == db::RawStatement::Step::Error) {
            const QString message = query.errorMessage();
            query.reset();
            return message;
        }
        const qsizetype position = m_equipment.positionOf(query.text(0));
        const QDate date = parseStoredDate(query.textBytes(1));
        // Rows of equipment outside the choice, or with a date that does not parse, are skipped
        // rather than failing the read.
        if (position >= 0 && date.isValid())
            add(position, date);
    }
    query.reset();
    return std::nullopt;
}

} // namespace quorin::reliability
