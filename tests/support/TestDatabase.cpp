/*
 * Gives each test its own database and fixture inserts that run through the program's SQL
 * executor. For SQLite the constructor picks a file in a temporary folder, and for PostgreSQL it
 * uses a fresh ServerDatabase; either way it sets the result as the application's data file. The
 * destructor clears that setting before the members, and with them the server database, are
 * destroyed. Each insert exists in two dialect forms, chosen by text(m_engine); one ends in
 * RETURNING 序号 so the new key still comes back.
 */
#include "support/TestDatabase.h"

#include "db/DataStore.h"
#include "db/Dialect.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace quorin::test {

namespace {
// A failed statement marks the current test failed without stopping it, and the id is still
// returned, so it is 0 when lastInsertId is empty.
qint64 insert(const QString &sql, const QVariantList &values)
{
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(sql, values, message);
    EXPECT_TRUE(outcome.ok) << message.toStdString();
    return outcome.lastInsertId.toLongLong();
}
} // namespace

constexpr db::DialectStatement kAddEquipment{"INSERT INTO 设备信息表 (设备编号, 设备名称) VALUES (?, ?)",
                                             "INSERT INTO 设备信息表 (设备编号, 设备名称) VALUES (?, ?) RETURNING 序号"};
constexpr db::DialectStatement kAddFaultType{"INSERT INTO 故障字段表 (故障字段) VALUES (?)",
                                             "INSERT INTO 故障字段表 (故障字段) VALUES (?) RETURNING 序号"};
constexpr db::DialectStatement kAddRecord{
    "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) VALUES (?, ?, ?, ?, ?, ?)",
    "INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) VALUES (?, ?, ?, ?, ?, ?) RETURNING 序号"};

TestDatabase::TestDatabase(db::Engine engine) : m_engine(engine)
{
    if (engine == db::Engine::PostgreSQL) {
        m_server = std::make_unique<ServerDatabase>();
        // An unreachable server leaves an empty URL; the test is failed here, but construction
        // goes on with that empty path.
        EXPECT_FALSE(m_server->url().isEmpty()) << m_server->error().toStdString();
        m_path = m_server->url();
    } else {
        m_path = m_dir.filePath(QStringLiteral("data/data.mdb"));
    }
    db::setApplicationDataFile(m_path);
}

TestDatabase::~TestDatabase()
{
    // The connection goes before its server database is dropped.
    db::setApplicationDataFile(QString());
}

QSqlDatabase TestDatabase::database() const
{
    return db::applicationDatabase();
}

qint64 TestDatabase::addEquipment(const QString &number, const QString &name)
{
    return insert(kAddEquipment.text(m_engine), {number, name});
}

qint64 TestDatabase::addFaultType(const QString &name)
{
    return insert(kAddFaultType.text(m_engine), {name});
}

qint64 TestDatabase::addRecord(const QDate &date, const QString &equipment, const QString &faultName, double hours,
                               qint64 count, const QString &shift)
{
    // The bound values follow kAddRecord's column order: date as text, shift, equipment, fault
    // name, hours, count.
    return insert(kAddRecord.text(m_engine),
                  {dateText(date), shift, equipment, faultName, hours, count});
}

qint64 TestDatabase::count(const QString &table) const
{
    QString message;
    // Table names are our own constants in tests, never user input.
    const db::SqlOutcome outcome = db::ExecuteSql(QStringLiteral("SELECT count(*) FROM ") + table, {}, message);
    // -1 signals a failed query, so a missing table is never mistaken for an empty one, which
    // gives 0.
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}

bool TestDatabase::breakDateComparisons() const
{
    // Only SQLite's stored schema can be rewritten this way; for other engines nothing is changed
    // and false is returned.
    if (m_engine != db::Engine::SQLite)
        return false;
    QSqlQuery edit(database());
    // The chain stops at the first failing step. numRowsAffected() == 1 requires the UPDATE to
    // have matched exactly one sqlite_master row named 故障登记表.
    return edit.exec(QStringLiteral("PRAGMA writable_schema = ON"))
        && edit.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '日期 TEXT NOT NULL', "
                                    "'日期 TEXT NOT NULL COLLATE 无此排序') WHERE name = '故障登记表'"))
        && edit.numRowsAffected() == 1 && edit.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
}

} // namespace quorin::test
