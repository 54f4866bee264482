#include "DueFixture.h"

#include <initializer_list>

namespace quorin::test {

QDate dueFixtureToday()
{
    return QDate(2024, 6, 15);
}

void addDueFixture(TestDatabase &database)
{
    const QDate t = dueFixtureToday();
    auto pair = [&](const char *equipment, const char *type, std::initializer_list<int> offsets) {
        for (const int offset : offsets)
            database.addRecord(t.addDays(offset), QString::fromUtf8(equipment), QString::fromUtf8(type), 1);
    };
    database.addEquipment(QStringLiteral("E01"), QStringLiteral("冲床"));
    database.addEquipment(QStringLiteral("E02"), QStringLiteral("车床"));
    database.addEquipment(QStringLiteral("E03"), QStringLiteral("铣床"));
    // Exactly 3 failures, 10 days apart: last T-20, next T-10, inspect T-13: 已逾期.
    pair("E01", "三次失效", {-40, -30, -20});
    // Two failures: not listed.
    pair("E01", "两次失效", {-20, -10});
    // The third record is a repeat (1 day after): 2 failures, not listed.
    pair("E01", "重复不计", {-30, -20, -19});
    // A repeat at T-32 merged: failures T-33, T-21, T-9; mean 12; next T+3; inspect T: 今日.
    pair("E02", "合并重复", {-33, -32, -21, -9});
    // Mean 14 from T-10: next T+4, inspect T+1: 近期.
    pair("E02", "明日点检", {-38, -24, -10});
    // Mean 20 from T-3: next T+17, inspect T+14, the horizon's last day: 近期.
    pair("E02", "范围末日", {-43, -23, -3});
    // Mean 20 from T-2: inspect T+15, one day beyond: not listed.
    pair("E03", "超出范围", {-42, -22, -2});
    // Mean 10 from T-8: next T+2 is still ahead, but inspect T-1 has passed: 已逾期.
    pair("E03", "提前期跨今日", {-28, -18, -8});
    // Gaps 10 and 11: mean 10.5, next T-10+10 = T, inspect T-3: 已逾期.
    pair("E03", "小数间隔", {-31, -21, -10});
    // A record before the look-back window (3 years up to T) is not counted; counted it would push
    // the next failure years ahead. Mean 10 from T-10: next T, inspect T-3: 已逾期.
    database.addRecord(t.addYears(-3).addDays(-1), QStringLiteral("E01"), QStringLiteral("回溯窗口"), 1);
    pair("E01", "回溯窗口", {-30, -20, -10});
    // One machine typed in two letter cases is one pair: mean 10 from T-10, inspect T-3: 已逾期.
    database.addRecord(t.addDays(-30), QStringLiteral("E04"), QStringLiteral("大小写"), 1);
    database.addRecord(t.addDays(-20), QStringLiteral("e04"), QStringLiteral("大小写"), 1);
    database.addRecord(t.addDays(-10), QStringLiteral("E04"), QStringLiteral("大小写"), 1);
    // A record dated after today is not counted: mean 10 from T-10: 已逾期 at T-3.
    pair("E01", "未来记录", {-30, -20, -10, 5});
}

} // namespace quorin::test
