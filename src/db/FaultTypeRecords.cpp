#include "db/FaultTypeRecords.h"

#include "db/RawStatement.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <algorithm>

namespace quorin::db {

namespace {

constexpr auto kSelectFaultTypeRecords = R"sql(
SELECT 设备编号, 日期, 故障时间
FROM 故障登记表
WHERE 故障名称 = ? AND 日期 BETWEEN ? AND ?
ORDER BY 设备编号, 日期, 序号)sql";

} // namespace

EquipmentChoice::EquipmentChoice(const QStringList &numbers)
{
    for (const QString &number : numbers) {
        const QString key = foldAsciiCase(number);
        if (m_positions.contains(key))
            continue;
        m_positions.insert(key, m_numbers.size());
        m_numbers << number;
    }
}

qsizetype EquipmentChoice::positionOf(const QString &number) const
{
    return m_positions.value(foldAsciiCase(number), -1);
}

FaultTypeRecordReader::FaultTypeRecordReader(const QSqlDatabase &database, const QDate &start, const QDate &end,
                                             const EquipmentChoice &equipment)
    : m_query(std::make_unique<RawStatement>(database, statement())),
      m_start(dateText(start)),
      m_end(dateText(end)),
      m_equipment(equipment)
{
}

FaultTypeRecordReader::~FaultTypeRecordReader() = default;

QString FaultTypeRecordReader::statement()
{
    return QString::fromUtf8(kSelectFaultTypeRecords);
}

std::optional<QString> FaultTypeRecordReader::failure() const
{
    if (m_query->ok())
        return std::nullopt;
    return m_query->errorMessage();
}

std::optional<QString> FaultTypeRecordReader::read(const QString &faultType, FaultTypeRecords &records)
{
    records.records.clear();
    records.perEquipment.assign(size_t(m_equipment.size()), FaultTypeRecords::Run{});
    RawStatement &query = *m_query;
    query.reset();
    query.bind(1, faultType);
    query.bind(2, m_start);
    query.bind(3, m_end);
    QByteArray runBytes; // the stored number of the run being read
    QString runNumber;
    qsizetype position = -1;
    bool inRun = false;
    for (RawStatement::Step step; (step = query.step()) != RawStatement::Step::Done;) {
        if (step == RawStatement::Step::Error) {
            const QString message = query.errorMessage();
            query.reset();
            return message;
        }
        // A run ends where the numbers differ other than in ASCII letter case, as the index groups them.
        const QByteArrayView bytes = query.textBytes(0);
        if (!inRun || !sameFoldedBytes(bytes, runBytes)) {
            runNumber = QString::fromUtf8(bytes.data(), bytes.size());
            position = m_equipment.positionOf(runNumber);
            if (position >= 0)
                records.perEquipment[size_t(position)] = {runNumber, qsizetype(records.records.size()), 0};
            runBytes = bytes.toByteArray();
            inRun = true;
        }
        if (position < 0)
            continue;
        const QDate date = parseStoredDate(query.textBytes(1));
        if (!date.isValid()) { // not a date: only a file written by another tool
            query.reset();
            return queryErrorMessage(QStringLiteral("故障登记表中设备 %1 的记录日期无效").arg(runNumber));
        }
        records.records.push_back({date, query.real(2)});
        ++records.perEquipment[size_t(position)].count;
    }
    query.reset();
    return std::nullopt;
}

ListProgress::ListProgress(qsizetype listSize, std::function<void(int percent)> report)
    : m_listSize(listSize), m_report(std::move(report))
{
}

void ListProgress::entryDone(qsizetype position)
{
    const int percent = m_listSize <= 1 ? 100 : int(qint64(position) * 100 / qint64(m_listSize - 1));
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_report)
        m_report(percent);
}

} // namespace quorin::db
