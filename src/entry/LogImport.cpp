/*
 * Imports a CSV fault log in three steps, and each step reads the source from the start. Planning
 * counts the valid and refused rows and the equipment numbers and fault names they use. Analysis
 * compares those with the database and counts the rows already in the log, and writing adds the
 * new names and the records in one transaction. Every step checks each row by the entry window's
 * rules through FaultLogReader. Between steps the file's size and modification time, and the
 * number of valid rows read, must match the plan, so a file changed after planning imports
 * nothing.
 */
#include "entry/LogImport.h"

#include "db/CsvTable.h"
#include "db/ImportBatches.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <vector>

namespace quorin::entry {

namespace {

// No order is needed: the numbers only fill a set of folded keys.
constexpr auto kEquipmentNumbers = "select 设备编号 from 设备信息表";
constexpr auto kFaultTypeNames = "select 故障字段 from 故障字段表";
// As the entry window does: a name another workstation added meanwhile makes the insert do
// nothing (a row comes back only for a name really added), instead of failing the whole import.
constexpr auto kInsertEquipment = "insert into 设备信息表 (设备编号, 设备名称) values (?, '') on conflict do nothing returning 序号";
// A row comes back only for a name really inserted, which is how insertEach counts additions.
constexpr auto kInsertFaultType = "insert into 故障字段表 (故障字段) values (?) on conflict do nothing returning 序号";
// A record with the same six values as one in the log: the same file imported twice.
// Only records that were there before the import: two identical rows of one file are both kept, as
// two events of one day may be.
constexpr auto kSameRecord = "select 1 from 故障登记表 where 日期 = ? and 班次 = ? and 设备编号 = ? and 故障名称 = ? "
                             "and 故障时间 = ? and 故障次数 = ? and 序号 <= ? limit 1";
// The highest 序号 before anything is written, or 0 for an empty log; it bounds the duplicate
// lookup.
constexpr auto kHighestRecord = "select coalesce(max(序号), 0) from 故障登记表";
constexpr auto kInsertRecord = "insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                               "values (?, ?, ?, ?, ?, ?)";

// Indexes kHeadings and m_position alike; ColumnCount is the number of columns, 6.
enum Column { Date, Shift, Equipment, FaultName, FaultTime, Count, ColumnCount };
constexpr const char *kHeadings[ColumnCount] = {"日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"};

// The rows of a fault log, each checked by the entry window's rules: the same reading for the plan,
// the analysis and the import, so that all three see the same rows.
class FaultLogReader {
public:
    explicit FaultLogReader(const db::CsvSource &source) : m_stream(source)
    {
        QStringList headings;
        for (const char *heading : kHeadings)
            headings << QString::fromUtf8(heading);
        // found.position maps each heading text to its column; any error stops the reader before a
        // row is read.
        const db::CsvHeadings found = db::readCsvHeadings(m_stream, headings);
        m_error = found.error;
        if (!m_error.isEmpty())
            return;
        for (int column = 0; column < ColumnCount; ++column)
            m_position[column] = found.position.value(headings.at(column));
        // The shortest row that holds every needed column: headings found at columns 0, 1, 2, 3, 5
        // and 7 give 8, so a row of 7 fields is refused.
        m_needed = *std::max_element(std::begin(m_position), std::end(m_position)) + 1;
    }

    const QString &encoding() const { return m_stream.encoding(); }
    // Why the file cannot be read whole; known at the start or once next() said End.
    QString error() const { return m_error.isEmpty() ? m_stream.error() : m_error; }

    enum class Next { Row, Refused, End };
    Next next(ImportRow &row, ImportRefusal &refusal)
    {
        // A heading error ends the rows at once; error() then reports it.
        if (!m_error.isEmpty())
            return Next::End;
        qint64 line = 0;
        while (m_stream.next(m_fields, line)) {
            // Blank records are neither rows nor refusals, so they count in no total.
            if (db::isBlankCsvRecord(m_fields))
                continue;
            if (m_fields.size() < m_needed) {
                refusal = {line, QStringLiteral("列数不足: 应有%1列，只有%2列").arg(m_needed).arg(m_fields.size())};
                return Next::Refused;
            }
            // Only the date is trimmed here, and it is shown trimmed in the refusal; the other
            // fields go on as typed, since the entry rules ignore blanks around them and
            // faultRecordFrom trims them.
            const QString dateField = m_fields.at(m_position[Date]).trimmed();
            const QDate date = parseImportDate(dateField);
            if (!date.isValid()) {
                refusal = {line, QStringLiteral("日期无法识别: %1").arg(dateField)};
                return Next::Refused;
            }
            const FaultEntryInput input{date,
                                        m_fields.at(m_position[Shift]),
                                        m_fields.at(m_position[Equipment]),
                                        m_fields.at(m_position[FaultName]),
                                        m_fields.at(m_position[FaultTime]),
                                        m_fields.at(m_position[Count])};
            if (const std::optional<QString> reason = importRowRefusal(input)) {
                refusal = {line, *reason};
                return Next::Refused;
            }
            row = {line, faultRecordFrom(input)};
            return Next::Row;
        }
        return Next::End;
    }
    // The next row that passed the check; the refused rows were told at the check and are passed over.
    bool nextGoodRow(ImportRow &row)
    {
        // Refusals are discarded here: the plan already counted and listed them.
        ImportRefusal refusal;
        for (Next next; (next = this->next(row, refusal)) != Next::End;) {
            if (next == Next::Row)
                return true;
        }
        return false;
    }

private:
    db::CsvRecordStream m_stream;
    QString m_error;
    int m_position[ColumnCount] = {};
    int m_needed = 0;
    QStringList m_fields;
};

// Size and time of the file as it is now (nothing for bytes in memory).
void stampOf(const db::CsvSource &source, qint64 &size, QDateTime &modified)
{
    // Bytes in memory cannot change between steps, so their stamp is their size and a null time,
    // the same on every call.
    if (source.path.isEmpty()) {
        size = source.bytes.size();
        modified = {};
        return;
    }
    const QFileInfo info(source.path);
    // -1 marks a file that is gone, which differs from the size the plan took of an existing file.
    size = info.exists() ? info.size() : -1;
    modified = info.lastModified();
}

QString changedFileMessage()
{
    return QStringLiteral("文件在检查之后被改动过，什么都没有导入；请重新导入");
}

} // namespace

// Only the refusal's message is kept: an import row has no input box to send the user back to.
std::optional<QString> importRowRefusal(const FaultEntryInput &input)
{
    // The entry window's own rule, limits included: a row is refused for what the window refuses.
    if (const std::optional<EntryRefusal> refusal = validateFaultEntry(input))
        return refusal->message;
    return std::nullopt;
}

namespace {

ImportPlan planFaultLog(const db::CsvSource &source)
{
    ImportPlan plan;
    plan.source = source;
    stampOf(source, plan.fileSize, plan.fileModified);
    FaultLogReader reader(source);
    // Keyed by the folded text, so "ab-1" and "AB-1" count as one name under the spelling met
    // first.
    QHash<QString, qsizetype> equipmentAt; // folded number → index in plan.equipment
    QHash<QString, qsizetype> nameAt;
    ImportRow row;
    ImportRefusal refusal;
    for (FaultLogReader::Next next; (next = reader.next(row, refusal)) != FaultLogReader::Next::End;) {
        if (next == FaultLogReader::Next::Refused) {
            // The list keeps at most kKeptRefusals refusals for the report, while refusalCount
            // counts them all.
            if (plan.refusals.size() < ImportPlan::kKeptRefusals)
                plan.refusals.push_back(refusal);
            ++plan.refusalCount;
            continue;
        }
        ++plan.rowCount;
        if (plan.firstRows.size() < ImportPlan::kKeptRows)
            plan.firstRows.push_back(row);
        // Adds one row to the name's tally and creates the entry on its first appearance: the
        // spellings "E1", "e1", "E2" give E1 with 2 rows and E2 with 1.
        const auto count = [](QList<ImportPlan::Name> &names, QHash<QString, qsizetype> &at, const QString &spelling) {
            const QString key = foldAsciiCase(spelling);
            auto found = at.constFind(key);
            if (found == at.constEnd()) {
                found = at.insert(key, names.size());
                names.push_back({spelling, 0});
            }
            ++names[*found].rows;
        };
        count(plan.equipment, equipmentAt, row.record.equipment);
        count(plan.faultNames, nameAt, row.record.faultName);
    }
    plan.encoding = reader.encoding();
    // A read error empties every count and keeps only the source, the encoding and the error, so
    // no later step works on part of the file.
    if (const QString error = reader.error(); !error.isEmpty()) {
        // Everything after an unterminated quote would be one field: nothing of the file is taken.
        plan = ImportPlan{};
        plan.source = source;
        plan.encoding = reader.encoding();
        plan.fileError = error;
    }
    return plan;
}

} // namespace

ImportPlan parseFaultLog(const QByteArray &bytes)
{
    return planFaultLog(db::CsvSource{QString(), bytes});
}

// The file's size and time are stamped before it is read, so later steps can tell whether it
// changed.
ImportPlan readFaultLog(const QString &path)
{
    return planFaultLog(db::CsvSource{path, QByteArray()});
}

namespace {

// The column's texts as a set of folded keys, so lookups ignore ASCII letter case as the
// database's NOCASE columns do; nothing, with the message, when the statement fails to prepare or
// to step.
std::optional<QSet<QString>> foldedColumn(const QSqlDatabase &database, const char *statement, QString &message)
{
    db::RawStatement query(database, QString::fromUtf8(statement));
    if (!query.ok()) {
        message = query.errorMessage();
        return std::nullopt;
    }
    QSet<QString> keys;
    db::RawStatement::Step step;
    while ((step = query.step()) == db::RawStatement::Step::Row)
        keys.insert(foldAsciiCase(query.text(0)));
    if (step == db::RawStatement::Step::Error) {
        message = query.errorMessage();
        return std::nullopt;
    }
    return keys;
}

// Looks each row up among the records up to a 序号 (those in the log before the import).
class SameRecordFinder {
public:
    SameRecordFinder(const QSqlDatabase &database, qint64 highest)
        : m_query(database, QString::fromUtf8(kSameRecord)), m_highest(highest)
    {
    }
    bool ok() const { return m_query.ok(); }
    QString errorMessage() const { return m_query.errorMessage(); }
    // Nothing when the lookup fails.
    std::optional<bool> contains(const FaultRecord &record)
    {
        // With no bound, no record can be earlier than the import, so the statement is never run;
        // writeImport relies on this for SameAsExisting::Keep.
        if (m_highest <= 0)
            return false; // an empty log holds none
        m_query.bind(1, dateText(record.date));
        m_query.bind(2, record.shift);
        m_query.bind(3, record.equipment);
        m_query.bind(4, record.faultName);
        m_query.bind(5, record.faultTime);
        m_query.bind(6, record.count);
        m_query.bind(7, m_highest);
        const db::RawStatement::Step step = m_query.step();
        // Reset after every lookup, so the statement can be bound and stepped again for the next
        // row.
        m_query.reset();
        if (step == db::RawStatement::Step::Error)
            return std::nullopt;
        return step == db::RawStatement::Step::Row;
    }

private:
    db::RawStatement m_query;
    qint64 m_highest;
};

struct Newcomers {
    QStringList equipment;
    qint64 rowsWithNewEquipment = 0;
    QStringList faultNames;
};

// Names from the plan that the folded sets do not hold, in the plan's order and spelling;
// rowsWithNewEquipment adds up the plan's row tallies of the new numbers.
Newcomers findNewcomers(const ImportPlan &plan, const QSet<QString> &registered, const QSet<QString> &catalogue)
{
    Newcomers found;
    for (const ImportPlan::Name &equipment : plan.equipment) {
        if (!registered.contains(foldAsciiCase(equipment.spelling))) {
            found.rowsWithNewEquipment += equipment.rows;
            found.equipment << equipment.spelling;
        }
    }
    for (const ImportPlan::Name &name : plan.faultNames) {
        if (!catalogue.contains(foldAsciiCase(name.spelling)))
            found.faultNames << name.spelling;
    }
    return found;
}

// True when the source's size and time now equal those taken at planning.
bool unchangedSincePlanned(const ImportPlan &plan)
{
    qint64 size = -1;
    QDateTime modified;
    stampOf(plan.source, size, modified);
    return size == plan.fileSize && modified == plan.fileModified;
}

} // namespace

std::optional<ImportAnalysis> analyseImport(const QSqlDatabase &database, const ImportPlan &plan, QString &message)
{
    const std::optional<QSet<QString>> registered = foldedColumn(database, kEquipmentNumbers, message);
    if (!registered)
        return std::nullopt;
    const std::optional<QSet<QString>> catalogue = foldedColumn(database, kFaultTypeNames, message);
    if (!catalogue)
        return std::nullopt;
    const Newcomers found = findNewcomers(plan, *registered, *catalogue);
    ImportAnalysis analysis{found.equipment, found.rowsWithNewEquipment, found.faultNames, 0};
    // An empty or unreadable plan has no duplicates to count, and its file is neither stamped
    // again nor read again.
    if (plan.rowCount == 0 || !plan.fileError.isEmpty())
        return analysis;
    if (!unchangedSincePlanned(plan)) {
        message = changedFileMessage();
        return std::nullopt;
    }
    const db::SqlOutcome highest = db::ExecuteSql(database, QString::fromUtf8(kHighestRecord), {}, message);
    if (!highest.records)
        return std::nullopt;
    const qint64 highestRecord = highest.records->value(0, 0).toLongLong();
    if (highestRecord <= 0)
        return analysis; // nothing in the log to be the same as: the file is not read again
    SameRecordFinder same(database, highestRecord);
    if (!same.ok()) {
        message = same.errorMessage();
        return std::nullopt;
    }
    FaultLogReader reader(plan.source);
    ImportRow row;
    qint64 rows = 0;
    // The file is read again row by row, as writeImport will read it, counting the rows that match
    // a record already in the log.
    while (reader.nextGoodRow(row)) {
        ++rows;
        const std::optional<bool> there = same.contains(row.record);
        if (!there) {
            message = same.errorMessage();
            return std::nullopt;
        }
        analysis.sameAsExisting += *there ? 1 : 0;
    }
    // A read error or a different row count means the file changed since planning, even when its
    // stamp did not.
    if (!reader.error().isEmpty() || rows != plan.rowCount) {
        message = changedFileMessage();
        return std::nullopt;
    }
    return analysis;
}

ImportResult writeImport(const QSqlDatabase &database, const ImportPlan &plan, UnregisteredEquipment choice,
                         const QString &source, SameAsExisting same)
{
    ImportResult result;
    // Failure results are built fresh, so the counters gathered so far are not reported and ok
    // stays false; leaving the scope rolls the transaction back.
    const auto failed = [](const QString &message) {
        ImportResult failure;
        failure.message = message;
        return failure;
    };
    if (!plan.fileError.isEmpty())
        return failed(plan.fileError);
    if (!unchangedSincePlanned(plan))
        return failed(changedFileMessage());
    db::Transaction transaction(database);
    // begin has put its reason in result.message, and result.ok is still false.
    if (!transaction.begin(result.message))
        return result;
    // Read inside the write lock, so that a name another Quorin adds meanwhile is not added twice.
    const std::optional<QSet<QString>> registered = foldedColumn(database, kEquipmentNumbers, result.message);
    if (!registered)
        return result;
    const std::optional<QSet<QString>> catalogue = foldedColumn(database, kFaultTypeNames, result.message);
    if (!catalogue)
        return result;
    const Newcomers found = findNewcomers(plan, *registered, *catalogue);
    // The returned value is the highest 序号 before this import; it bounds the duplicate lookup and
    // is handed back to recordImportBatch.
    const std::optional<qint64> highestBefore = db::beginImportBatch(database, result.message);
    if (!highestBefore)
        return result;

    // Runs one insert for each text with a single prepared statement, and counts only the steps
    // that return a row, that is, the names really added.
    const auto insertEach = [&](const char *statement, const QStringList &texts, qint64 &added) {
        db::RawStatement insert(database, QString::fromUtf8(statement));
        if (!insert.ok()) {
            result.message = insert.errorMessage();
            return false;
        }
        for (const QString &text : texts) {
            insert.bind(1, text);
            const db::RawStatement::Step step = insert.step();
            if (step == db::RawStatement::Step::Error) {
                result.message = insert.errorMessage();
                return false;
            }
            if (step == db::RawStatement::Step::Row)
                ++added;
            insert.reset();
        }
        return true;
    };
    // New fault names are always added; new equipment only when the user chose Add.
    if (!insertEach(kInsertFaultType, found.faultNames, result.faultTypesAdded)
        || (choice == UnregisteredEquipment::Add && !insertEach(kInsertEquipment, found.equipment, result.equipmentAdded)))
        return failed(result.message);

    db::RawStatement insert(database, QString::fromUtf8(kInsertRecord));
    if (!insert.ok())
        return failed(insert.errorMessage());
    // Looked up inside the write lock, among the records before this import's own.
    SameRecordFinder finder(database, same == SameAsExisting::Skip ? *highestBefore : 0);
    if (same == SameAsExisting::Skip && !finder.ok())
        return failed(finder.errorMessage());
    FaultLogReader reader(plan.source);
    ImportRow row;
    qint64 rows = 0;
    while (reader.nextGoodRow(row)) {
        ++rows;
        const FaultRecord &record = row.record;
        // With Refuse, a row with an unregistered number is left out, judged by the register as
        // read inside this transaction.
        if (choice == UnregisteredEquipment::Refuse && !registered->contains(foldAsciiCase(record.equipment))) {
            ++result.rowsLeftOut;
            continue;
        }
        const std::optional<bool> there = finder.contains(record);
        if (!there)
            return failed(finder.errorMessage());
        if (*there) {
            ++result.sameSkipped;
            continue;
        }
        insert.bind(1, dateText(record.date));
        insert.bind(2, record.shift);
        insert.bind(3, record.equipment);
        insert.bind(4, record.faultName);
        insert.bind(5, record.faultTime);
        insert.bind(6, record.count);
        if (insert.step() == db::RawStatement::Step::Error)
            return failed(insert.errorMessage());
        insert.reset();
        ++result.recordsWritten;
    }
    // The rows written must be the rows that were shown: a file changed meanwhile is not imported.
    if (!reader.error().isEmpty() || rows != plan.rowCount)
        return failed(changedFileMessage());
    QString message;
    // ok is set before the batch is recorded, so that importResultText, passed to
    // recordImportBatch, gives the success text; a failure after this returns a fresh failure
    // result.
    result.ok = true;
    if (!db::recordImportBatch(database, *highestBefore, source.isEmpty() ? QStringLiteral("（未命名）") : source,
                               result.recordsWritten, importResultText(result), message)
        || !transaction.commit(message))
        return failed(message);
    return result;
}

// The text shown before writing: the encoding, counts, duplicates and newcomers, up to firstRows
// sample rows, the kept refusals and a count of those not listed.
QString importReport(const ImportPlan &plan, const ImportAnalysis &analysis, int firstRows)
{
    QString text = QStringLiteral("文件编码: %1\n").arg(plan.encoding);
    // A file error leaves nothing else to report, since the plan holds no rows.
    if (!plan.fileError.isEmpty())
        return text + plan.fileError + u'\n';
    text += QStringLiteral("正确记录: %1 行\n错误记录: %2 行\n").arg(plan.rowCount).arg(plan.refusalCount);
    if (analysis.sameAsExisting > 0)
        text += QStringLiteral("与已有记录相同：%1行（不导入，除非选择保留）\n").arg(analysis.sameAsExisting);
    if (!analysis.newFaultNames.isEmpty())
        text += QStringLiteral("新故障名称(%1): %2\n")
                    .arg(analysis.newFaultNames.size())
                    .arg(analysis.newFaultNames.join(QStringLiteral("、")));
    if (!analysis.unregisteredEquipment.isEmpty())
        text += QStringLiteral("未登记的设备编号(%1, 涉及 %2 行): %3\n")
                    .arg(analysis.unregisteredEquipment.size())
                    .arg(analysis.rowsWithUnregisteredEquipment)
                    .arg(analysis.unregisteredEquipment.join(QStringLiteral("、")));
    if (!plan.firstRows.isEmpty()) {
        // No more than the plan kept, however many rows are asked for: asking for 20 when 5 are
        // kept shows 5.
        const qsizetype shown = std::min<qsizetype>(firstRows, plan.firstRows.size());
        text += QStringLiteral("前%1行:\n").arg(shown);
        for (qsizetype i = 0; i < shown; ++i) {
            const FaultRecord &r = plan.firstRows.at(i).record;
            // One pass: a "%1" typed in the file stays text.
            text += QStringLiteral("  第%1行: %2, %3, %4, %5, %6, %7\n")
                        .arg(QString::number(plan.firstRows.at(i).line), dateText(r.date), r.shift, r.equipment,
                             r.faultName, formatTotal(r.faultTime), formatWholeNumber(r.count));
        }
    }
    for (const ImportRefusal &refusal : plan.refusals)
        text += QStringLiteral("第%1行: %2\n").arg(refusal.line).arg(refusal.reason);
    // Refusals beyond the kept list are only counted: 120 refused with 100 kept adds a line for
    // the other 20.
    if (plan.refusalCount > plan.refusals.size())
        text += QStringLiteral("…另有 %1 行错误记录未列出\n").arg(plan.refusalCount - plan.refusals.size());
    return text;
}

// A failed result shows its message alone; a success gives the number written, then only the
// extras that are not zero.
QString importResultText(const ImportResult &result)
{
    if (!result.ok)
        return result.message;
    QString text = QStringLiteral("已导入 %1 条故障记录").arg(result.recordsWritten);
    if (result.faultTypesAdded > 0)
        text += QStringLiteral("，新增故障类型 %1 个").arg(result.faultTypesAdded);
    if (result.equipmentAdded > 0)
        text += QStringLiteral("，新增设备 %1 台（名称待填）").arg(result.equipmentAdded);
    if (result.rowsLeftOut > 0)
        text += QStringLiteral("，%1 行因设备编号未登记而未导入").arg(result.rowsLeftOut);
    if (result.sameSkipped > 0)
        text += QStringLiteral("，%1 行与已有记录相同而未导入").arg(result.sameSkipped);
    return text;
}

} // namespace quorin::entry
