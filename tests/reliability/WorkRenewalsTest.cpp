#include "reliability/WorkRenewals.h"

#include "db/TextHelpers.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

class WorkRenewalsOnBothEngines : public ::testing::TestWithParam<db::Engine> {};

void addWork(const test::TestDatabase &database, const QDate &date, const char *equipment, const char *type,
             const char *action)
{
    QSqlQuery insert(database.database());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO 维修作业表 (日期, 设备编号, 故障名称, 作业) VALUES (?, ?, ?, ?)")));
    insert.addBindValue(dateText(date));
    insert.addBindValue(QString::fromUtf8(equipment));
    insert.addBindValue(QString::fromUtf8(type));
    insert.addBindValue(QString::fromUtf8(action));
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
}

using Renewals = std::vector<std::vector<QDate>>;

} // namespace

// The renewals of each fault type asked for, whether read one type at a time (a data file) or all at
// once and served from that (a server): by the chosen equipment's position, in date order whatever the
// entry order; names and numbers in any ASCII letter case; a 点检, work outside the period and work on
// equipment not chosen renew nothing; a type without work gets empty lists; a type asked again, or in
// another letter case, gets the same.
TEST_P(WorkRenewalsOnBothEngines, EachFaultTypeGetsItsRenewalsByEquipmentInDateOrder)
{
    test::TestDatabase database(GetParam());
    addWork(database, QDate(2024, 5, 1), "P-1", "Seal 老化", "修复");
    addWork(database, QDate(2024, 2, 1), "p-1", "SEAL 老化", "预防更换");
    addWork(database, QDate(2024, 3, 1), "P-2", "seal 老化", "预防更换");
    addWork(database, QDate(2024, 3, 2), "P-2", "Seal 老化", "点检");
    addWork(database, QDate(2023, 12, 31), "P-1", "Seal 老化", "修复"); // before the period
    addWork(database, QDate(2025, 1, 1), "P-1", "Seal 老化", "修复");   // after it
    addWork(database, QDate(2024, 4, 1), "P-9", "Seal 老化", "修复");   // not chosen
    addWork(database, QDate(2024, 6, 30), "P-2", "电机过热", "修复");
    addWork(database, QDate(2024, 1, 1), "P-2", "电机过热", "预防更换");

    const db::EquipmentChoice equipment({QStringLiteral("P-1"), QStringLiteral("P-2")});
    reliability::WorkRenewalReader reader(database.database(), QDate(2024, 1, 1), QDate(2024, 12, 31), equipment);
    ASSERT_FALSE(reader.failure()) << reader.failure()->toStdString();

    const struct {
        const char *faultType;
        Renewals expected;
    } cases[] = {
        {"电机过热", {{}, {QDate(2024, 1, 1), QDate(2024, 6, 30)}}},
        {"Seal 老化", {{QDate(2024, 2, 1), QDate(2024, 5, 1)}, {QDate(2024, 3, 1)}}},
        {"皮带断裂", {{}, {}}},
        {"sEAL 老化", {{QDate(2024, 2, 1), QDate(2024, 5, 1)}, {QDate(2024, 3, 1)}}},
        {"电机过热", {{}, {QDate(2024, 1, 1), QDate(2024, 6, 30)}}},
    };
    for (const auto &entry : cases) {
        Renewals renewals{{QDate(2000, 1, 1)}}; // what was there before is replaced
        const std::optional<QString> failure = reader.read(QString::fromUtf8(entry.faultType), renewals);
        ASSERT_FALSE(failure) << failure->toStdString();
        EXPECT_EQ(renewals, entry.expected) << entry.faultType;
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, WorkRenewalsOnBothEngines, ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });
