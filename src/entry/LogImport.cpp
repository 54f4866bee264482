#include "entry/LogImport.h"

#include "db/CsvTable.h"
#include "db/ImportBatches.h"
#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <vector>

namespace quorin::entry {

namespace {

constexpr auto kEquipmentNumbers = "select 设备编号 from 设备信息表";
constexpr auto kFaultTypeNames = "select 故障字段 from 故障字段表";
// As the entry window does: a name another workstation added meanwhile makes the insert do
// nothing (a row comes back only for a name really added), instead of failing the whole import.
constexpr auto kInsertEquipment = "insert into 设备信息表 (设备编号, 设备名称) values (?, '') on conflict do nothing returning 序号";
constexpr auto kInsertFaultType = "insert into 故障字段表 (故障字段) values (?) on conflict do nothing returning 序号";
// A record with the same six values as one in the log: the same file imported twice.
constexpr auto kSameRecord = "select 1 from 故障登记表 where 日期 = ? and 班次 = ? and 设备编号 = ? and 故障名称 = ? "
                             "and 故障时间 = ? and 故障次数 = ? limit 1";
constexpr auto kInsertRecord = "insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                               "values (?, ?, ?, ?, ?, ?)";

enum Column { Date, Shift, Equipment, FaultName, FaultTime, Count, ColumnCount };
constexpr const char *kHeadings[ColumnCount] = {"日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"};

using CsvReader = db::CsvRecordReader;

bool isBlankRecord(const QStringList &fields)
{
    return db::isBlankCsvRecord(fields);
}

} // namespace

std::optional<QString> importRowRefusal(const FaultEntryInput &input)
{
    // The entry window's own rule, limits included: a row is refused for what the window refuses.
    if (const std::optional<EntryRefusal> refusal = validateFaultEntry(input))
        return refusal->message;
    return std::nullopt;
}

ImportPlan parseFaultLog(const QByteArray &bytes)
{
    ImportPlan plan;
    const DecodedText decoded = decodeCsvBytes(bytes);
    plan.encoding = decoded.encoding;
    if (!decoded.error.isEmpty()) {
        plan.fileError = decoded.error;
        return plan;
    }
    CsvReader reader(decoded.text);

    qint64 line = 0;
    QStringList headings;
    while (!reader.atEnd() && isBlankRecord(headings))
        headings = reader.next(line);
    int position[ColumnCount];
    QStringList missing;
    for (int column = 0; column < ColumnCount; ++column) {
        const QString heading = QString::fromUtf8(kHeadings[column]);
        position[column] = -1;
        for (int i = 0; i < headings.size(); ++i) {
            if (headings.at(i).trimmed() != heading)
                continue;
            if (position[column] >= 0) {
                plan.fileError = QStringLiteral("列名重复: %1").arg(heading);
                return plan;
            }
            position[column] = i;
        }
        if (position[column] < 0)
            missing << heading;
    }
    if (!missing.isEmpty()) {
        plan.fileError = QStringLiteral("缺少列: %1").arg(missing.join(QStringLiteral("、")));
        return plan;
    }
    const int needed = *std::max_element(std::begin(position), std::end(position)) + 1;

    while (!reader.atEnd()) {
        const QStringList fields = reader.next(line);
        if (isBlankRecord(fields))
            continue;
        if (fields.size() < needed) {
            plan.refusals.push_back({line, QStringLiteral("列数不足: 应有%1列，只有%2列").arg(needed).arg(fields.size())});
            continue;
        }
        const QString dateField = fields.at(position[Date]).trimmed();
        const QDate date = parseImportDate(dateField);
        if (!date.isValid()) {
            plan.refusals.push_back({line, QStringLiteral("日期无法识别: %1").arg(dateField)});
            continue;
        }
        const FaultEntryInput input{date,
                                    fields.at(position[Shift]),
                                    fields.at(position[Equipment]),
                                    fields.at(position[FaultName]),
                                    fields.at(position[FaultTime]),
                                    fields.at(position[Count])};
        if (const std::optional<QString> reason = importRowRefusal(input)) {
            plan.refusals.push_back({line, *reason});
            continue;
        }
        plan.rows.push_back({line, faultRecordFrom(input)});
    }
    if (reader.unterminatedQuoteLine() > 0) {
        // Everything after the quote would be one field: nothing of the file is taken.
        const qint64 begun = reader.unterminatedQuoteLine();
        plan = ImportPlan{};
        plan.encoding = decoded.encoding;
        plan.fileError = db::unterminatedQuoteMessage(begun);
    }
    return plan;
}

ImportPlan readFaultLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImportPlan plan;
        plan.fileError = QStringLiteral("无法读取文件: %1").arg(file.errorString());
        return plan;
    }
    return parseFaultLog(file.readAll());
}

namespace {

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

// Looks each row up in the log; counts (and, when asked, marks) the rows already there.
class SameRecordFinder {
public:
    explicit SameRecordFinder(const QSqlDatabase &database) : m_query(database, QString::fromUtf8(kSameRecord)) {}
    bool ok() const { return m_query.ok(); }
    QString errorMessage() const { return m_query.errorMessage(); }
    // Nothing when the lookup fails.
    std::optional<bool> contains(const FaultRecord &record)
    {
        m_query.bind(1, dateText(record.date));
        m_query.bind(2, record.shift);
        m_query.bind(3, record.equipment);
        m_query.bind(4, record.faultName);
        m_query.bind(5, record.faultTime);
        m_query.bind(6, record.count);
        const db::RawStatement::Step step = m_query.step();
        m_query.reset();
        if (step == db::RawStatement::Step::Error)
            return std::nullopt;
        return step == db::RawStatement::Step::Row;
    }

private:
    db::RawStatement m_query;
};

struct Newcomers {
    QStringList equipment;
    qint64 rowsWithNewEquipment = 0;
    QStringList faultNames;
};

Newcomers findNewcomers(const ImportPlan &plan, const QSet<QString> &registered, const QSet<QString> &catalogue)
{
    Newcomers found;
    QSet<QString> seenEquipment;
    QSet<QString> seenNames;
    for (const ImportRow &row : plan.rows) {
        const QString equipment = foldAsciiCase(row.record.equipment);
        if (!registered.contains(equipment)) {
            ++found.rowsWithNewEquipment;
            if (!seenEquipment.contains(equipment)) {
                seenEquipment.insert(equipment);
                found.equipment << row.record.equipment;
            }
        }
        const QString name = foldAsciiCase(row.record.faultName);
        if (!catalogue.contains(name) && !seenNames.contains(name)) {
            seenNames.insert(name);
            found.faultNames << row.record.faultName;
        }
    }
    return found;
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
    SameRecordFinder same(database);
    if (!same.ok()) {
        message = same.errorMessage();
        return std::nullopt;
    }
    for (const ImportRow &row : plan.rows) {
        const std::optional<bool> there = same.contains(row.record);
        if (!there) {
            message = same.errorMessage();
            return std::nullopt;
        }
        analysis.sameAsExisting += *there ? 1 : 0;
    }
    return analysis;
}

ImportResult writeImport(const QSqlDatabase &database, const ImportPlan &plan, UnregisteredEquipment choice,
                         const QString &source, SameAsExisting same)
{
    ImportResult result;
    db::Transaction transaction(database);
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
    const std::optional<qint64> highestBefore = db::beginImportBatch(database, result.message);
    if (!highestBefore)
        return result;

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
    if (!insertEach(kInsertFaultType, found.faultNames, result.faultTypesAdded)
        || (choice == UnregisteredEquipment::Add && !insertEach(kInsertEquipment, found.equipment, result.equipmentAdded))) {
        ImportResult failure;
        failure.message = result.message;
        return failure;
    }

    const auto failed = [](const QString &message) {
        ImportResult failure;
        failure.message = message;
        return failure;
    };
    db::RawStatement insert(database, QString::fromUtf8(kInsertRecord));
    if (!insert.ok())
        return failed(insert.errorMessage());
    // Looked up inside the write lock, before this import's own rows go in: two identical rows of
    // the file are both kept, as two events of one day may be.
    std::vector<bool> alreadyThere(size_t(plan.rows.size()), false);
    if (same == SameAsExisting::Skip) {
        SameRecordFinder finder(database);
        if (!finder.ok())
            return failed(finder.errorMessage());
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            const std::optional<bool> there = finder.contains(plan.rows.at(i).record);
            if (!there)
                return failed(finder.errorMessage());
            alreadyThere[size_t(i)] = *there;
        }
    }
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const ImportRow &row = plan.rows.at(i);
        if (choice == UnregisteredEquipment::Refuse && !registered->contains(foldAsciiCase(row.record.equipment))) {
            ++result.rowsLeftOut;
            continue;
        }
        if (alreadyThere[size_t(i)]) {
            ++result.sameSkipped;
            continue;
        }
        const FaultRecord &record = row.record;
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
    QString message;
    result.ok = true;
    if (!db::recordImportBatch(database, *highestBefore, source.isEmpty() ? QStringLiteral("（未命名）") : source,
                               result.recordsWritten, importResultText(result), message)
        || !transaction.commit(message))
        return failed(message);
    return result;
}

QString importReport(const ImportPlan &plan, const ImportAnalysis &analysis, int firstRows)
{
    QString text = QStringLiteral("文件编码: %1\n").arg(plan.encoding);
    if (!plan.fileError.isEmpty())
        return text + plan.fileError + u'\n';
    text += QStringLiteral("正确记录: %1 行\n错误记录: %2 行\n").arg(plan.rows.size()).arg(plan.refusals.size());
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
    if (!plan.rows.isEmpty()) {
        text += QStringLiteral("前%1行:\n").arg(std::min<qsizetype>(firstRows, plan.rows.size()));
        for (qsizetype i = 0; i < plan.rows.size() && i < firstRows; ++i) {
            const FaultRecord &r = plan.rows.at(i).record;
            // One pass: a "%1" typed in the file stays text.
            text += QStringLiteral("  第%1行: %2, %3, %4, %5, %6, %7\n")
                        .arg(QString::number(plan.rows.at(i).line), dateText(r.date), r.shift, r.equipment,
                             r.faultName, formatTotal(r.faultTime), formatWholeNumber(r.count));
        }
    }
    for (const ImportRefusal &refusal : plan.refusals)
        text += QStringLiteral("第%1行: %2\n").arg(refusal.line).arg(refusal.reason);
    return text;
}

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
