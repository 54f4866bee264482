#pragma once

#include "db/AuditLog.h"
#include "db/RecycleBin.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace quorin::db {

// Each import is one batch: the 序号 range its records took, so that it can be taken back whole.

// Inside the import's transaction, before its first record: what the log's highest 序号 is (on a
// server the log is locked against other writers first, so the import's numbers are one run).
std::optional<qint64> beginImportBatch(const QSqlDatabase &database, QString &message);
// After its last record: writes the batch (the records above `highestBefore`) and the audit row.
bool recordImportBatch(const QSqlDatabase &database, qint64 highestBefore, const QString &source, qint64 records,
                       const QString &details, QString &message);

struct ImportBatchInfo {
    qint64 id = 0;
    QString time;
    QString user;
    QString workstation;
    QString source;
    qint64 records = 0;   // written by the import
    qint64 remaining = 0; // of those, still in the log
};
// The imports, newest first.
std::optional<QList<ImportBatchInfo>> listImportBatches(const QSqlDatabase &database, QString &message);

enum class UndoImportOutcome { Undone, NothingLeft, NotFound, Failed };
struct UndoImportResult {
    UndoImportOutcome outcome = UndoImportOutcome::Failed;
    qint64 records = 0;
    qint64 binBatch = 0;
    QString message; // for the user
};
// Moves the import's records still in the log into the bin as one batch, with its audit row. The
// register and catalogue rows the import added stay (records entered since may name them).
UndoImportResult undoImport(const QSqlDatabase &database, qint64 importBatch);

} // namespace quorin::db
