#pragma once

#include <QSqlDatabase>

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
    QString faultTime; // hours: the whole text is a plain decimal number ("2.5")
    QString count;
};

// The input a refusal sends the user back to.
enum class EntryField { Shift, Equipment, FaultName, FaultTime, Count };

struct EntryRefusal {
    EntryField field;
    QString message;
};

// The largest fault time (hours) and count one record may hold: anything larger is a typing
// slip, and sums of such values would overflow the period totals.
inline constexpr double kMaximumHours = 9999;
inline constexpr qint64 kMaximumCount = 9999;

// The checks in their order; the first that fails is the refusal. Nothing when all pass. The one
// rule for every way a record comes in: the entry window, the import, the command-line tool.
std::optional<EntryRefusal> validateFaultEntry(const FaultEntryInput &input);

// 故障时间 as typed: a plain decimal number above 0 up to kMaximumHours; nothing otherwise.
std::optional<double> faultHoursFrom(const QString &text);
// 故障次数 as typed: a whole number from 1 to kMaximumCount ("2.0" is one); nothing otherwise.
std::optional<qint64> faultCountFrom(const QString &text);
// The refusals, which name the rule and its range: "故障时间应为0到9999之间的数字（小时）".
QString faultTimeRule();
QString faultCountRule();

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
// The same on a given connection (another workstation's, in the tests).
SaveResult saveFaultEntry(const QSqlDatabase &database, const FaultEntryInput &input);

// True when the number is in the register (letter case ignored, blanks around it not part of
// it); nothing (and the status message) when the lookup fails.
std::optional<bool> isRegisteredEquipment(const QString &number, QString &message);

// "设备编号X不在设备信息表中，仍要保存吗？": asked before a record of an unregistered number is saved.
QString unregisteredEquipmentQuestion(const QString &number);

// Equipment numbers in the register's own order; nothing (and the status message) on failure.
std::optional<QStringList> equipmentNumbers(QString &message);
// Fault type names in the lists' ascending text order.
std::optional<QStringList> faultTypeNames(QString &message);

} // namespace quorin::entry
