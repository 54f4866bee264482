#include "support/TestDatabase.h"

#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <gtest/gtest.h>

namespace quorin::test {

namespace {
qint64 insert(const QString &sql, const QVariantList &values)
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(sql, values, message);
    EXPECT_TRUE(outcome.ok) << message.toStdString();
    return outcome.lastInsertId.toLongLong();
}
} // namespace

TestDatabase::TestDatabase() : m_path(m_dir.filePath(QStringLiteral("data/data.mdb")))
{
    db::setApplicationDataFile(m_path);
}

TestDatabase::~TestDatabase()
{
    db::setApplicationDataFile(QString());
}

QSqlDatabase TestDatabase::database() const
{
    return db::applicationDatabase();
}

qint64 TestDatabase::addEquipment(const QString &number, const QString &name)
{
    return insert(QStringLiteral("INSERT INTO 设备信息表 (设备编号, 设备名称) VALUES (?, ?)"), {number, name});
}

qint64 TestDatabase::addFaultType(const QString &name)
{
    return insert(QStringLiteral("INSERT INTO 故障字段表 (故障字段) VALUES (?)"), {name});
}

qint64 TestDatabase::addRecord(const QDate &date, const QString &equipment, const QString &faultName, double hours,
                               qint64 count, const QString &shift)
{
    return insert(QStringLiteral("INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {dateText(date), shift, equipment, faultName, hours, count});
}

qint64 TestDatabase::count(const QString &table) const
{
    QString message;
    // Table names are our own constants in tests, never user input.
    const db::SqlOutcome outcome = db::ExecuteSql(QStringLiteral("SELECT count(*) FROM ") + table, {}, message);
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}

} // namespace quorin::test
