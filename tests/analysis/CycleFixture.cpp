#include "CycleFixture.h"

namespace quorin::test {

void addCycleFixture(TestDatabase &database)
{
    // Added out of list order: the lists sort themselves.
    database.addEquipment(QStringLiteral("B-2"), QStringLiteral("立式加工中心"));
    database.addEquipment(QStringLiteral("A-1"), QStringLiteral("数控车床"));
    for (const char *name : {"轴承磨损", "液压泄漏", "电机过热", "皮带断裂"})
        database.addFaultType(QString::fromUtf8(name));

    const QString bearing = QStringLiteral("轴承磨损");
    // Entered out of date order, with counts above 1 that the analysis ignores.
    database.addRecord(QDate(2024, 1, 20), QStringLiteral("A-1"), bearing, 4, 3);
    database.addRecord(QDate(2024, 1, 1), QStringLiteral("A-1"), bearing, 2);
    database.addRecord(QDate(2024, 1, 15), QStringLiteral("B-2"), bearing, 6);
    database.addRecord(QDate(2024, 1, 2), QStringLiteral("A-1"), bearing, 1, 2);
    database.addRecord(QDate(2024, 1, 10), QStringLiteral("A-1"), bearing, 3);
    database.addRecord(QDate(2024, 1, 5), QStringLiteral("B-2"), bearing, 5);

    database.addRecord(QDate(2024, 2, 1), QStringLiteral("A-1"), QStringLiteral("电机过热"), 1.5);
    database.addRecord(QDate(2024, 3, 2), QStringLiteral("A-1"), QStringLiteral("电机过热"), 2.5);

    database.addRecord(QDate(2024, 4, 1), QStringLiteral("B-2"), QStringLiteral("液压泄漏"), 1);
    // Outside the fixture's period: never counted.
    database.addRecord(QDate(2023, 12, 20), QStringLiteral("A-1"), bearing, 50);
    database.addRecord(QDate(2025, 1, 3), QStringLiteral("B-2"), QStringLiteral("液压泄漏"), 50);
}

} // namespace quorin::test
