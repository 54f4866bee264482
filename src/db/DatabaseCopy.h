#pragma once

#include "db/DataStore.h"

#include <QString>

namespace quorin::db {

struct CopyOutcome {
    bool ok = false;
    bool refused = false; // the target was not empty (or not ours); nothing was written
    qint64 equipment = 0;
    qint64 faultTypes = 0;
    qint64 records = 0;
    qint64 workRecords = 0;
    QString message; // for the user: what was copied, or why not
};

// Copies the tables (equipment with their details, fault types, fault log, work records) with their 序号 values from one database into another that holds none
// of their rows (typically a data file into a new server database), in one transaction on the
// target: all of it or nothing. A server's identity counters are then set past the copied numbers,
// so new rows never take a number that was given out before.
CopyOutcome copyDatabase(const DataStore &from, const DataStore &to);

} // namespace quorin::db
