#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace quorin::test {

// A fresh data file in a temporary folder, set as the program's data file for the test's life.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    QString path() const { return m_path; }
    QSqlDatabase database() const;

    // Direct inserts for fixtures (bound values); each returns the new 序号.
    qint64 addEquipment(const QString &number, const QString &name);
    qint64 addFaultType(const QString &name);
    qint64 addRecord(const QDate &date, const QString &equipment, const QString &faultName, double hours,
                     qint64 count = 1, const QString &shift = QStringLiteral("白班"));
    qint64 count(const QString &table) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace quorin::test
