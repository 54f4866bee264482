/*
 * Generates a sample database of equipment, fault types and a fault log, with every random choice
 * taken from SampleRandom generators seeded from options.seed. fillSampleData validates the
 * options, gives each fault type a spacing pattern and each machine a random subset of fault
 * types, splits the record count over those pairs by weight, places each pair's records on days
 * through a renewal process and sorts the records by day. It then writes, in one transaction, the
 * equipment rows (with model, location and service date from a separate generator), the fault type
 * names and the log rows. The log's indexes are dropped before the bulk insert and recreated
 * before the commit.
 */
#include "sample/SampleData.h"

#include "db/RawStatement.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace quorin::db {

namespace {

// Base machine names; sampleEquipmentNames cycles through them and numbers the repeats.
const char *const kMachineNames[] = {
    "数控车床", "立式加工中心", "卧式镗床", "龙门铣床", "平面磨床", "外圆磨床", "摇臂钻床", "液压机",
    "冲床", "注塑机", "空压机", "冷却塔", "桥式起重机", "电焊机", "激光切割机", "折弯机",
    "剪板机", "燃气锅炉", "装配输送线", "自动包装机", "喷涂线", "热处理炉", "齿轮加工机", "螺杆空压机",
};

// Named fault types used first; beyond them sampleFaultTypeNames adds component-plus-symptom
// combinations.
const char *const kFaultNames[] = {
    "轴承磨损", "电机过热", "液压泄漏", "皮带断裂", "齿轮损坏", "润滑不良", "密封件老化", "电气短路",
    "传感器故障", "控制器报警", "主轴振动", "刀具崩刃", "气压不足", "冷却液泄漏", "导轨磨损", "丝杠卡死",
    "接触器烧毁", "变频器故障", "限位开关失灵", "油温过高", "螺栓松动", "链条断裂", "编码器故障", "电缆破损",
    "泵体异响", "过滤器堵塞", "继电器失效", "保险丝熔断", "气缸卡滞", "阀门内漏",
};

// Every component is paired with every symptom in this order, giving up to 216 extra names such as
// 主轴磨损.
const char *const kComponents[] = {
    "主轴", "电机", "液压泵", "减速机", "气缸", "电磁阀", "导轨", "传动带", "联轴器", "冷却泵",
    "风机", "油缸", "伺服驱动", "刀库", "夹具", "输送辊", "工作台", "制动器",
};
const char *const kSymptoms[] = {
    "磨损", "过热", "泄漏", "异响", "振动", "卡死", "断裂", "松动", "失灵", "堵塞", "变形", "烧毁",
};

// Takes up to count names from the base array, then from extra, skipping any already present (电机过热
// is both a base name and a combination). If still short, it appends round numbers to the names it
// has: round 2 turns 轴承磨损 into 轴承磨损2, round 3 adds a 3, and so on. A count of zero or less returns
// an empty list.
QStringList namesFrom(const char *const *base, int baseCount, int count, const QStringList &extra)
{
    QStringList names;
    for (int i = 0; i < baseCount && names.size() < count; ++i)
        names << QString::fromUtf8(base[i]);
    for (const QString &name : extra) {
        if (names.size() >= count)
            break;
        if (!names.contains(name))
            names << name;
    }
    // Beyond every combination: numbered variants, still unique.
    for (int round = 2; names.size() < count; ++round) {
        const qsizetype have = names.size();
        for (qsizetype i = 0; i < have && names.size() < count; ++i)
            names << QStringLiteral("%1%2").arg(names[i]).arg(round);
    }
    return names;
}

// Own distributions on a fixed engine: the standard library's distributions may differ between
// library versions, and the same seed must give the same file.
class SampleRandom {
public:
    explicit SampleRandom(quint64 seed) : m_engine(seed) {}
    // Keeps the top 53 bits of the 64-bit draw and scales them, so the result lies in [0, 1) in
    // even steps.
    double uniform() { return (m_engine() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    // Truncates the scaled uniform, giving an integer in [0, bound): bound 5 with uniform 0.93
    // gives 4.
    qint64 below(qint64 bound) { return qint64(uniform() * double(bound)); }
    // Inverse-transform exponential with mean 1; 1 - uniform lies in (0, 1], so the log never sees
    // zero.
    double exponential() { return -std::log(1.0 - uniform()); }
    // Box–Muller transform: two uniforms give one standard normal value. u1 is taken as 1 -
    // uniform so its log stays finite.
    double normal()
    {
        const double u1 = 1.0 - uniform();
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    // A fixed-algorithm engine, so its raw output depends only on the seed.
    std::mt19937_64 m_engine;
};

// How a fault type's occurrences are spaced: Regular has near-even gaps, Erratic has exponential
// gaps, and Repeating has exponential gaps plus occasional next-day recurrences.
enum class FaultPattern { Regular, Erratic, Repeating };

const char *const kModelSeries[] = {"CK6140", "XH714", "M7130", "Y32-315", "JH21-80", "HTF160", "LG-10", "QD20"};
const char *const kWorkshops[] = {"一车间", "二车间", "三车间", "装配车间", "动力站"};
const char *const kLines[] = {"A线", "B线", "C线"};

// Optional machine details; fillSampleData writes an empty field as NULL.
struct EquipmentExtras {
    QString model;
    QString location;
    QString inService; // empty: not known
};

// Model, location and date in service of each machine. Drawn from a generator of their own, so
// that a seed gives the same fault log as it did before machines had these details.
std::vector<EquipmentExtras> sampleEquipmentExtras(int count, const QDate &from, quint64 seed)
{
    // The fixed constant mixes the seed, so this stream differs from the one fillSampleData draws
    // from.
    SampleRandom random(seed ^ 0x9E3779B97F4A7C15ULL);
    std::vector<EquipmentExtras> extras(static_cast<size_t>(count));
    constexpr int models = int(std::size(kModelSeries));
    for (int e = 0; e < count; ++e) {
        EquipmentExtras &extra = extras[size_t(e)];
        // A few models, each shared by many machines; one machine in twenty has none on file.
        if (random.uniform() >= 0.05)
            extra.model = QString::fromUtf8(kModelSeries[(e % models + (random.uniform() < 0.2 ? 1 : 0)) % models]);
        // Joins a workshop and a line, e.g. 一车间 and A线 give 一车间A线.
        extra.location = QString::fromUtf8(kWorkshops[random.below(qint64(std::size(kWorkshops)))])
            + QString::fromUtf8(kLines[random.below(qint64(std::size(kLines)))]);
        // In service before the log begins (the log has records from its first days on); some unknown.
        if (random.uniform() < 0.85)
            extra.inService = dateText(from.addDays(-1 - random.below(3650)));
    }
    return extras;
}

// One log row held as compact indexes and turned into text only at insert time. tenthsOfHour is
// hours times ten, and shift is 0 or 1, an index into the shift texts.
struct Record {
    qint32 day;       // days after `from`
    qint32 equipment; // index
    qint32 faultType; // index
    qint32 tenthsOfHour;
    qint32 count;
    qint8 shift;
};

} // namespace

// The first 24 machines get the plain names, then the same names with a number: index 24 gives
// 数控车床2号 and index 48 gives 数控车床3号.
QStringList sampleEquipmentNames(int count)
{
    QStringList names;
    constexpr int base = int(std::size(kMachineNames));
    for (int i = 0; i < count; ++i) {
        const QString machine = QString::fromUtf8(kMachineNames[i % base]);
        names << (i < base ? machine : QStringLiteral("%1%2号").arg(machine).arg(i / base + 1));
    }
    return names;
}

QStringList sampleFaultTypeNames(int count)
{
    // Builds every component-symptom pair, component first, as the extra names for namesFrom.
    QStringList combinations;
    for (const char *component : kComponents)
        for (const char *symptom : kSymptoms)
            combinations << QString::fromUtf8(component) + QString::fromUtf8(symptom);
    return namesFrom(kFaultNames, int(std::size(kFaultNames)), count, combinations);
}

bool validSampleOptions(const SampleDataOptions &options)
{
    // Requires at least one machine and one fault type, a non-negative record count and a valid
    // period whose start is not after its end. fillSampleData needs these for a non-empty pair
    // list and a period of at least one day.
    return options.equipmentCount >= 1 && options.faultTypeCount >= 1 && options.recordCount >= 0
        && options.from.isValid() && options.to.isValid() && options.from <= options.to;
}

bool fillSampleData(const QSqlDatabase &database, const SampleDataOptions &options, SampleDataSummary &summary,
                    QString &message)
{
    if (!validSampleOptions(options)) {
        message = QStringLiteral("样本参数无效");
        return false;
    }
    // Days in the period with both ends included: 1 to 31 January gives 31.
    const qint64 span = options.from.daysTo(options.to) + 1;
    SampleRandom random(options.seed);

    // Each fault type has a pattern; each equipment is prone to a subset of fault types.
    std::vector<FaultPattern> patterns(options.faultTypeCount);
    // One uniform draw per type: below 0.45 is Regular, below 0.8 is Erratic, and the remaining
    // 20% are Repeating.
    for (auto &pattern : patterns) {
        const double pick = random.uniform();
        pattern = pick < 0.45 ? FaultPattern::Regular : pick < 0.8 ? FaultPattern::Erratic : FaultPattern::Repeating;
    }
    struct Pair {
        qint32 equipment;
        qint32 faultType;
        double weight;
    };
    std::vector<Pair> pairs;
    // Each machine is prone to 3 + F/4 fault types, capped at F: with 30 types that is 10, and
    // with 2 types it is 2.
    const int typesPerEquipment = std::max(1, std::min(options.faultTypeCount, 3 + int(options.faultTypeCount / 4)));
    for (int e = 0; e < options.equipmentCount; ++e) {
        std::vector<int> types(options.faultTypeCount);
        for (int t = 0; t < options.faultTypeCount; ++t)
            types[t] = t;
        // Swapping a random remaining index into position k picks distinct types; j runs from k to
        // F - 1. Each weight is 0.3 plus an exponential, so it is always positive and the total
        // below is never zero.
        for (int k = 0; k < typesPerEquipment; ++k) { // partial Fisher-Yates
            const int j = k + int(random.below(options.faultTypeCount - k));
            std::swap(types[k], types[j]);
            pairs.push_back({e, types[k], 0.3 + random.exponential()});
        }
    }

    // Share the records out over the pairs by weight, largest remainders last.
    double totalWeight = 0;
    for (const Pair &pair : pairs)
        totalWeight += pair.weight;
    std::vector<qint64> perPair(pairs.size());
    qint64 assigned = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Floors each pair's share, so the shares sum to at most recordCount.
        perPair[i] = qint64(std::floor(double(options.recordCount) * pairs[i].weight / totalWeight));
        assigned += perPair[i];
    }
    // Hands out the units lost to flooring one at a time from the first pair onward. For example,
    // 10 records over three equal weights floor to 3, 3, 3, and the leftover goes to pair 0,
    // giving 4, 3, 3. pairs is never empty here, so the modulo is defined.
    for (size_t i = 0; assigned < options.recordCount; i = (i + 1) % pairs.size()) {
        ++perPair[i];
        ++assigned;
    }

    std::vector<Record> records;
    records.reserve(size_t(options.recordCount));
    std::vector<double> positions;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const qint64 count = perPair[i];
        if (count == 0)
            continue;
        const FaultPattern pattern = patterns[pairs[i].faultType];
        // Renewal process: i.i.d. gaps (narrow for regular faults, exponential for erratic ones),
        // laid out over the period; repeating faults come back the next day now and then.
        positions.assign(size_t(count), 0);
        // The walk starts at a random offset below 1, then adds one gap per record.
        double at = random.uniform();
        for (qint64 k = 0; k < count; ++k) {
            double gap = 1.0;
            if (pattern == FaultPattern::Regular)
                gap = std::max(0.2, 1.0 + 0.15 * random.normal());
            else
                gap = random.exponential();
            at += gap;
            positions[size_t(k)] = at;
        }
        // Maps the walk onto days 0 to span - 1. The divisor exceeds the last position by up to
        // 0.5, so floor(position × scale) stays within range. For example, span 365 and a walk
        // ending at 50 with an added 0.2 give scale 364 / 50.2 ≈ 7.25. A one-day period gives
        // scale 0, putting every record on day 0.
        const double scale = double(span - 1) / (at + random.uniform() * 0.5);
        // -2 marks that there is no previous record, so a pair's first record never takes the
        // next-day branch.
        qint32 previousDay = -2;
        for (qint64 k = 0; k < count; ++k) {
            qint32 day = qint32(std::floor(positions[size_t(k)] * scale));
            // One time in five, a Repeating fault's record lands the day after the previous one,
            // capped at the last day of the period.
            if (pattern == FaultPattern::Repeating && previousDay >= 0 && random.uniform() < 0.2)
                day = std::min<qint32>(qint32(span - 1), previousDay + 1);
            day = std::clamp<qint32>(day, 0, qint32(span - 1));
            previousDay = day;
            // Duration is 0.1 h plus an exponential with mean 1.5 h for Regular faults and 3 h
            // otherwise. It is capped at 72 h and stored in tenths, so 2.34 h becomes 23.
            const double hours = 0.1 + (pattern == FaultPattern::Regular ? 1.5 : 3.0) * random.exponential();
            // Occurrences per record: 1 with probability 0.85, 2 with 0.12 and 3 with 0.03. The
            // shift is 0 or 1 with equal odds.
            const double countPick = random.uniform();
            records.push_back({day, pairs[i].equipment, pairs[i].faultType,
                               qint32(std::lround(std::min(hours, 72.0) * 10)),
                               countPick < 0.85 ? 1 : countPick < 0.97 ? 2 : 3,
                               qint8(random.uniform() < 0.5 ? 0 : 1)});
        }
    }
    // Entered day by day, as a real log is: 序号 follows the date.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.day < b.day; });

    const QStringList machineNames = sampleEquipmentNames(options.equipmentCount);
    const QStringList faultNames = sampleFaultTypeNames(options.faultTypeCount);
    QStringList equipmentNumbers;
    for (int e = 0; e < options.equipmentCount; ++e) {
        // A letter and three digits: machines 0 to 998 get A001 to A999, and machine 999 gets
        // B001.
        const QChar series = QChar(u'A' + (e / 999) % 26);
        equipmentNumbers << QStringLiteral("%1%2").arg(series).arg(e % 999 + 1, 3, 10, QChar(u'0'));
    }

    {
        // A million rows touch three indexes in scattered places: a large page cache keeps the
        // transaction from spilling half-built pages to the log again and again.
        QSqlQuery pragma(database);
        pragma.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    }
    // Everything below runs in one transaction; each failure returns early with message set and
    // without a commit.
    Transaction transaction(database);
    if (!transaction.begin(message))
        return false;
    // Shared failure path: copies the query's driver error into message and returns false.
    const auto fail = [&](const QSqlQuery &query) {
        message = queryErrorMessage(query.lastError());
        return false;
    };
    const std::vector<EquipmentExtras> extras =
        sampleEquipmentExtras(options.equipmentCount, options.from, options.seed);
    // Empty text becomes a null QVariant of string type, so an unknown model, location or service
    // date is stored as NULL rather than an empty string.
    const auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text); };
    QSqlQuery insertEquipment(database);
    if (!insertEquipment.prepare(
            QStringLiteral("INSERT INTO 设备信息表 (设备编号, 设备名称, 型号, 位置, 投用日期) VALUES (?, ?, ?, ?, ?)")))
        return fail(insertEquipment);
    for (int e = 0; e < options.equipmentCount; ++e) {
        insertEquipment.bindValue(0, equipmentNumbers[e]);
        insertEquipment.bindValue(1, machineNames[e]);
        insertEquipment.bindValue(2, orNull(extras[size_t(e)].model));
        insertEquipment.bindValue(3, orNull(extras[size_t(e)].location));
        insertEquipment.bindValue(4, orNull(extras[size_t(e)].inService));
        if (!insertEquipment.exec())
            return fail(insertEquipment);
    }
    QSqlQuery insertType(database);
    if (!insertType.prepare(QStringLiteral("INSERT INTO 故障字段表 (故障字段) VALUES (?)")))
        return fail(insertType);
    for (const QString &name : faultNames) {
        insertType.bindValue(0, name);
        if (!insertType.exec())
            return fail(insertType);
    }
    QString indexError;
    // The log's indexes are dropped before the bulk insert and rebuilt after it, still inside the
    // transaction, so the rows go in without per-row index upkeep.
    if (!dropFaultLogIndexes(database, indexError)) {
        message = queryErrorMessage(indexError);
        return false;
    }
    {
        // A million rows: straight to SQLite, every text encoded once.
        RawStatement insertRecord(database, QStringLiteral("INSERT INTO 故障登记表 (日期, 班次, 设备编号, 故障名称, "
                                                           "故障时间, 故障次数) VALUES (?, ?, ?, ?, ?, ?)"));
        if (!insertRecord.ok()) {
            message = insertRecord.errorMessage();
            return false;
        }
        // Encodes each text to UTF-8 once; the loop below binds the same byte arrays for every
        // record instead of encoding per row.
        const auto encoded = [](const QStringList &texts) {
            QList<QByteArray> bytes;
            bytes.reserve(texts.size());
            for (const QString &text : texts)
                bytes << text.toUtf8();
            return bytes;
        };
        // One date text per day of the period, indexed by Record::day.
        QStringList dayTexts;
        dayTexts.reserve(span);
        for (qint64 d = 0; d < span; ++d)
            dayTexts << dateText(options.from.addDays(d));
        const QList<QByteArray> days = encoded(dayTexts);
        // Order matters: shift 0 is 夜班 and shift 1 is 白班.
        const QList<QByteArray> shifts = encoded({QStringLiteral("夜班"), QStringLiteral("白班")});
        const QList<QByteArray> numbers = encoded(equipmentNumbers);
        const QList<QByteArray> names = encoded(faultNames);
        for (const Record &record : records) {
            // Resets before rebinding so the statement can run again. Parameter positions here
            // start at 1, unlike the QSqlQuery bindings above, which start at 0.
            insertRecord.reset();
            insertRecord.bindUtf8(1, days[record.day]);
            insertRecord.bindUtf8(2, shifts[record.shift]);
            insertRecord.bindUtf8(3, numbers[record.equipment]);
            insertRecord.bindUtf8(4, names[record.faultType]);
            // Turns tenths back into decimal hours, e.g. 23 becomes 2.3.
            insertRecord.bind(5, record.tenthsOfHour / 10.0);
            insertRecord.bind(6, qint64(record.count));
            if (insertRecord.step() != RawStatement::Step::Done) {
                message = insertRecord.errorMessage();
                return false;
            }
        }
    }
    if (!createFaultLogIndexes(database, indexError)) {
        message = queryErrorMessage(indexError);
        return false;
    }
    if (!transaction.commit(message))
        return false;
    // records.size() equals options.recordCount, because the shares were topped up to exactly that
    // count.
    summary = {options.equipmentCount, options.faultTypeCount, qint64(records.size())};
    // On success, message is left empty.
    message.clear();
    return true;
}

} // namespace quorin::db
