#pragma once

#include "db/FaultTypeRecords.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::db {
class RawStatement;
}

namespace quorin::reliability {

// The renewals by work (预防更换 and 修复 in 维修作业表) of one fault type after another, for the
// chosen equipment in a period: each ends the running life as a suspension and starts a new one.
// A 点检 renews nothing and is not read. A data file is asked once per fault type (a seek into the
// pair index); a server once for all of them, at the first fault type asked for (one round trip instead
// of one per type: work records are few beside the fault log), and the others are served from that.
class WorkRenewalReader {
public:
    WorkRenewalReader(const QSqlDatabase &database, const QDate &start, const QDate &end,
                      const db::EquipmentChoice &equipment);
    ~WorkRenewalReader();
    WorkRenewalReader(const WorkRenewalReader &) = delete;
    WorkRenewalReader &operator=(const WorkRenewalReader &) = delete;

    // Nothing when the statement is ready; else the "查询错误: …" text.
    std::optional<QString> failure() const;
    // The renewal dates of one fault type by the equipment's position in the choice, each in date
    // order. Nothing, or the failure message.
    std::optional<QString> read(const QString &faultType, std::vector<std::vector<QDate>> &renewals);

private:
    using Renewals = std::vector<std::vector<QDate>>; // by the equipment's position, in date order
    std::optional<QString> readAll();
    // Runs the statement, its period and work kinds bound from `firstPeriodParameter` on, and hands on
    // each renewal of a chosen equipment: (its position, the date).
    std::optional<QString> readRenewals(int firstPeriodParameter, const std::function<void(qsizetype, const QDate &)> &add);

    std::unique_ptr<db::RawStatement> m_query;
    bool m_allAtOnce = false;
    bool m_allRead = false;
    QHash<QString, Renewals> m_byFaultType; // all at once: by the name with ASCII letter case folded
    QString m_start;
    QString m_end;
    const db::EquipmentChoice &m_equipment;
};

} // namespace quorin::reliability
