/*
 * Checks loadAnalysisLists both ways. On the cycle fixture plus three added equipment numbers,
 * both lists must come back in listTextLess order. On a database without the program's tables, it
 * must return false, put a query-error message in the out parameter and leave the caller's lists
 * untouched.
 */
#include "CycleFixture.h"

#include "analysis/AnalysisLists.h"
#include "db/TextHelpers.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorin;
using namespace quorin::analysis;

TEST(AnalysisLists, BothListsInTheSharedTextOrder)
{
    test::TestDatabase database;
    test::addCycleFixture(database);
    for (const char *number : {"磨床-3", "b-9", "车床-4"})
        database.addEquipment(QString::fromUtf8(number), QStringLiteral("机"));

    AnalysisLists lists;
    QString message;
    ASSERT_TRUE(loadAnalysisLists(database.database(), lists, message)) << message.toStdString();
    // Chinese by pinyin (车 che before 磨 mo, although 磨 comes first in code point order) and
    // before Latin letters; letters ignore case (B-2 before b-9).
    EXPECT_EQ(lists.equipmentNumbers, (QStringList{"车床-4", "磨床-3", "A-1", "B-2", "b-9"}));
    EXPECT_EQ(lists.faultTypes, (QStringList{"电机过热", "皮带断裂", "液压泄漏", "轴承磨损"}));
    EXPECT_TRUE(std::is_sorted(lists.equipmentNumbers.cbegin(), lists.equipmentNumbers.cend(), listTextLess));
}

TEST(AnalysisLists, FailureLeavesTheListsAndSaysWhy)
{
    QSqlDatabase empty = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lists-empty"));
    empty.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(empty.open());
    // Seeded with one equipment number so the test can see that a failed load neither overwrites
    // nor clears what the caller already held.
    AnalysisLists lists{{QStringLiteral("kept")}, {}};
    QString message;
    EXPECT_FALSE(loadAnalysisLists(empty, lists, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: "))) << message.toStdString();
    EXPECT_EQ(lists.equipmentNumbers, QStringList{QStringLiteral("kept")});
    empty.close();
    // The handle is dropped before removeDatabase so that no open copy of the named connection is
    // left behind.
    empty = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lists-empty"));
}
