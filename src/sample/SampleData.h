#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorin::db {

struct SampleDataOptions {
    int equipmentCount = 20;
    int faultTypeCount = 25;
    qint64 recordCount = 5000;
    QDate from{2023, 1, 1};
    QDate to{2025, 12, 31};
    quint64 seed = 1;
};

struct SampleDataSummary {
    int equipment = 0;
    int faultTypes = 0;
    qint64 records = 0;
};

// Names of a real plant; more are made by combining parts when more are asked for.
QStringList sampleEquipmentNames(int count);
QStringList sampleFaultTypeNames(int count);

// At least one equipment and one fault type, no negative record count, a period of valid dates
// whose end is not before its start.
bool validSampleOptions(const SampleDataOptions &options);

// Fills an empty database with equipment, fault types and fault records whose intervals per
// equipment and fault type follow a renewal process (regular, erratic, or with next-day repeats).
// One transaction, one prepared statement per table; the same seed gives the same rows.
// False with message "样本参数无效" for options that are not valid, else with "查询错误: …" when a
// statement failed.
bool fillSampleData(const QSqlDatabase &database, const SampleDataOptions &options, SampleDataSummary &summary,
                    QString &message);

} // namespace quorin::db
