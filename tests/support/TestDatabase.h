#pragma once

#include "db/DatabaseUrl.h"
#include "support/TestServer.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quorin::test {

// A fresh data file in a temporary folder (or a fresh database on the test server), set as the
// program's database for the test's life. On the server, construction fails the test when the
// server cannot be reached.
class TestDatabase {
public:
    explicit TestDatabase(db::Engine engine = db::Engine::SQLite);
    ~TestDatabase();

    // The file's path or the server database's URL.
    QString path() const { return m_path; }
    db::Engine engine() const { return m_engine; }
    QSqlDatabase database() const;

    // Direct inserts for fixtures (bound values); each returns the new 序号.
    qint64 addEquipment(const QString &number, const QString &name);
    qint64 addFaultType(const QString &name);
    qint64 addRecord(const QDate &date, const QString &equipment, const QString &faultName, double hours,
                     qint64 count = 1, const QString &shift = QStringLiteral("白班"));
    qint64 count(const QString &table) const;

    // Leaves a data file as another program might: every table and column in place, but 日期
    // declared with a collation this program does not have, so each statement comparing dates fails
    // when it is prepared, after the file was accepted at open. SQLite only.
    bool breakDateComparisons() const;

private:
    db::Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
    QString m_path;
};

} // namespace quorin::test
