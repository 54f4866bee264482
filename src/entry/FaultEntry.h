#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::entry {

// What the user typed for one fault event, as the boxes hold it.
struct FaultEntryInput {
    QDate date;
    QString shift;
    QString equipment;
    QString faultName;
    QString faultTime; // hours, read as the number at the start of the text ("2.5小时" -> 2.5)
    QString count;
};

// The input a refusal sends the user back to.
enum class EntryField { Shift, Equipment, FaultName, FaultTime, Count };

struct EntryRefusal {
    EntryField field;
    QString message;
};

// The checks in their order; the first that fails is the refusal. Nothing when all pass.
std::optional<EntryRefusal> validateFaultEntry(const FaultEntryInput &input);

// The row the log receives for a valid input.
struct FaultRecord {
    QDate date;
    QString shift;
    QString equipment;
    QString faultName;
    double faultTime = 0;
    qint64 count = 0;
};
FaultRecord faultRecordFrom(const FaultEntryInput &input);

enum class SaveOutcome { Saved, Refused, Failed };

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    std::optional<EntryRefusal> refusal; // when Refused
    QString message;                     // the status message when Failed
    bool catalogueGrew = false;          // the fault name was new and joined 故障字段表
    QString faultName;                   // the trimmed name as written
    qint64 recordId = 0;                 // the new log row's 序号
};

// Checks the input, then writes the catalogue row (when the name is new; letter case ignored) and
// the log row in one transaction: both or neither.
SaveResult saveFaultEntry(const FaultEntryInput &input);

// Equipment numbers in the register's own order; nothing (and the status message) on failure.
std::optional<QStringList> equipmentNumbers(QString &message);
// Fault type names in the lists' ascending text order.
std::optional<QStringList> faultTypeNames(QString &message);

} // namespace quorin::entry
