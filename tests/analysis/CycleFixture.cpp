#include "CycleFixture.h"

#include <random>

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

VariedPlant addVariedPlant(TestDatabase &database)
{
    VariedPlant plant;
    plant.equipment = {QStringLiteral("车床"), QStringLiteral("M-01"), QStringLiteral("m-02"), QStringLiteral("X-9"),
                       QStringLiteral("磨床"), QStringLiteral("O'Neil")};
    plant.faultTypes = {QStringLiteral("轴承磨损"), QStringLiteral("Leak"), QStringLiteral("油封'漏"),
                        QStringLiteral("电机过热"), QStringLiteral("皮带断裂"), QStringLiteral("无人选")};
    // Stored spellings: some records carry the other letter case.
    const QStringList storedEquipment = plant.equipment + QStringList{QStringLiteral("M-02"), QStringLiteral("x-9")};
    const QStringList storedTypes = plant.faultTypes + QStringList{QStringLiteral("LEAK"), QStringLiteral("leak")};
    const double hours[] = {0, 0.5, 1.5, 2, 2.5, 7.25};
    std::mt19937 random(7);
    const QDate first(2023, 6, 1);
    QDate last = first;
    for (int i = 0; i < 800; ++i) {
        const QString &equipment = storedEquipment[qsizetype(random() % storedEquipment.size())];
        QString faultType = storedTypes[qsizetype(random() % storedTypes.size())];
        // Every few records a repeat on the same day or soon after, as a real log has them.
        QDate date = random() % 5 == 0 ? last.addDays(qint64(random() % 3)) : first.addDays(qint64(random() % 760));
        while (faultType == QStringLiteral("皮带断裂") && date.year() >= 2024)
            date = date.addYears(-1); // only before 2024
        database.addRecord(date, equipment, faultType, hours[random() % 6]);
        last = date;
    }
    return plant;
}

} // namespace quorin::test
