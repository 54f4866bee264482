#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace quorin::masterdata {

enum class LookupStatus { Found, NotFound, Failed };

// What a deletion that takes fault records with it did.
struct CascadeResult {
    bool ok = false;
    qint64 mainRows = 0;     // rows deleted from the register (equipment or fault types)
    qint64 faultRecords = 0; // fault records deleted with them
    QString message;         // the status message of the failing statement
};

// "同时删除该设备故障记录N个!" (the same text for equipment and fault types).
QString cascadeCountMessage(qint64 faultRecords);

struct BoundStatement {
    const char *sql;
    QVariantList values;
};

// Runs the statements in order inside one transaction on the program's data file and commits;
// any failure rolls everything back. rowsAffected receives each statement's changed rows.
bool runInOneTransaction(const QList<BoundStatement> &statements, QList<qint64> &rowsAffected, QString &message);

} // namespace quorin::masterdata
