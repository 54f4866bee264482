#pragma once

#include "db/CsvTable.h"
#include "entry/FaultEntry.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::entry {

// Fault logs that departments already keep in spreadsheets, saved as CSV, with the columns
// 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数 in any order. Every row passes the entry
// window's checks before anything is written.

// yyyy-MM-dd, yyyy/M/d or yyyy年M月d日; an invalid date otherwise.
inline QDate parseImportDate(const QString &text)
{
    return db::parseCsvDate(text);
}

// The entry window's rules with its limits, for one row; the reason when the row is refused.
std::optional<QString> importRowRefusal(const FaultEntryInput &input);

struct ImportRow {
    qint64 line = 0; // in the file, counting the heading as line 1
    FaultRecord record;
};

using ImportRefusal = db::CsvRowRefusal;

// What a file would bring in, counted in one reading of it: the rows themselves are not kept (a file
// of any size takes the same memory), and the analysis and the import read the file again.
struct ImportPlan {
    db::CsvSource source;
    QString encoding;
    QString fileError; // the whole file cannot be read (missing headings, not readable): no rows
    qint64 rowCount = 0;         // rows that pass every check
    QList<ImportRow> firstRows;  // the first kKeptRows of them
    qint64 refusalCount = 0;
    QList<ImportRefusal> refusals; // the first kKeptRefusals refused rows, with their lines
    // Each equipment number (letter case aside) and fault name, first spelling and in order of first
    // appearance, with its number of good rows.
    struct Name {
        QString spelling;
        qint64 rows = 0;
    };
    QList<Name> equipment;
    QList<Name> faultNames;
    // The file as it was read: the import refuses to go on when it has changed since.
    qint64 fileSize = -1;
    QDateTime fileModified;

    static constexpr int kKeptRows = 20;
    static constexpr int kKeptRefusals = 1000;
};

ImportPlan parseFaultLog(const QByteArray &bytes);
ImportPlan readFaultLog(const QString &path);

// What the rows would change in this database.
struct ImportAnalysis {
    QStringList unregisteredEquipment; // first spelling seen, in order of first appearance
    qint64 rowsWithUnregisteredEquipment = 0;
    QStringList newFaultNames;
    qint64 sameAsExisting = 0; // rows with the six values of a record already in the log
};
std::optional<ImportAnalysis> analyseImport(const QSqlDatabase &database, const ImportPlan &plan, QString &message);

enum class UnregisteredEquipment {
    Add,    // join the register with the name left empty
    Refuse, // their rows are left out
};

// Rows identical to a record already in the log (all six values): most often the same file
// imported a second time. Left out unless the user keeps them.
enum class SameAsExisting {
    Skip,
    Keep,
};

struct ImportResult {
    bool ok = false;
    qint64 recordsWritten = 0;
    qint64 sameSkipped = 0; // rows left out as identical to records already in the log
    qint64 faultTypesAdded = 0;
    qint64 equipmentAdded = 0;
    qint64 rowsLeftOut = 0; // rows of refused equipment
    QString message;        // "查询错误: …" on failure
};

// Writes every good row in one transaction: all of them, with their new catalogue names and
// equipment, or nothing. Reads the file again; a file changed since it was planned is not imported.
// The import is one batch (its records can be taken back together, see db/ImportBatches.h) and one
// row of the audit log, both in the same transaction; `source` names the file in them.
ImportResult writeImport(const QSqlDatabase &database, const ImportPlan &plan, UnregisteredEquipment choice,
                         const QString &source = {}, SameAsExisting same = SameAsExisting::Skip);

// The report a preview and a dry run give: encoding, counts, the first rows, the refused rows (the
// first kKeptRefusals of them).
QString importReport(const ImportPlan &plan, const ImportAnalysis &analysis, int firstRows);
QString importResultText(const ImportResult &result);

} // namespace quorin::entry
