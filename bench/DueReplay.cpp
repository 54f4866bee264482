// The due list replayed on a real component log: each week, with only the records before it
// visible, which listed items fail within the week, per listed item, against a list picked at
// random (the week's failures spread over every pair). Prints one table; run with the log's path:
//   build/bin/due_replay ../shared/data/component-failures.csv
// The rule of the earlier due list (3 failures: the pair's mean interval, or the type's Weibull
// median life when β > 1) is replayed beside it for comparison.
#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "db/Transaction.h"
#include "inspection/DueInspections.h"
#include "inspection/DueComputation.h"
#include "reliability/WeibullFit.h"
#include "inspection/TypeLifeModel.h"
#include "reliability/FailureSeries.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>

using namespace quorin;

namespace {

// One failure from the log: its day, the machine as the register stores it (a number such as "7"
// becomes "M007") and the fault type's name.
struct Failure {
    QDate date;
    QString equipment;
    QString type;
};

// Maps the log's component column to a fault-type name. A component missing from the table keeps
// its own name, so it still forms pairs, though main's allPairs counts only the four named types.
QString typeName(const QString &component)
{
    static const QHash<QString, QString> names = {{QStringLiteral("comp1"), QStringLiteral("主轴轴承磨损")},
                                                  {QStringLiteral("comp2"), QStringLiteral("液压泵泄漏")},
                                                  {QStringLiteral("comp3"), QStringLiteral("电机过热")},
                                                  {QStringLiteral("comp4"), QStringLiteral("传动带断裂")}};
    return names.value(component, component);
}

// Reads the comma-separated log and skips its first line. A file that cannot be opened gives an
// empty vector, which main reports and stops on. Lines with fewer than three cells are dropped.
std::vector<Failure> readLog(const QString &path)
{
    std::vector<Failure> failures;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failures;
    file.readLine(); // heading
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList cells = line.split(u',');
        if (cells.size() < 3)
            continue;
        QString component = cells[2];
        component.remove(u'"');
        // The date is the first ten characters of the first cell read as ISO, so any time of day
        // after it is ignored. The machine number is zero-padded to three digits.
        failures.push_back({QDate::fromString(cells[0].left(10), Qt::ISODate),
                            QStringLiteral("M%1").arg(cells[1].toInt(), 3, 10, QChar(u'0')), typeName(component)});
    }
    return failures;
}

// The earlier rule, for comparison: pairs with 3 failures, interval from the pair's mean or the
// type's median life when β > 1, listed when inspect-by is within the horizon.
QSet<QString> earlierRule(const std::vector<Failure> &log, const QDate &today, qint64 horizon, qint64 lead)
{
    // Only failures in the three years up to today count. They are keyed "type|machine", the same
    // key that main and riskRule use.
    std::map<QString, std::vector<reliability::FaultRecord>> pairs;
    for (const Failure &f : log) {
        if (f.date <= today && f.date >= today.addYears(-3))
            pairs[f.type + u'|' + f.equipment].push_back({f.date, 0});
    }
    QHash<QString, std::pair<std::vector<double>, std::vector<double>>> samples;
    std::map<QString, reliability::FailureSeries> series;
    // Each pair's lives join its type's pool, complete lives and suspensions kept apart, so every
    // pair of a type is judged by the same pooled sample.
    for (auto &[key, records] : pairs) {
        series[key] = reliability::buildFailureSeries(records, 3, today);
        auto &sample = samples[key.section(u'|', 0, 0)];
        sample.first.insert(sample.first.end(), series[key].completeDays.begin(), series[key].completeDays.end());
        sample.second.insert(sample.second.end(), series[key].suspensionDays.begin(), series[key].suspensionDays.end());
    }
    QSet<QString> listed;
    for (const auto &[key, s] : series) {
        // A pair with fewer than three failures is never listed by this rule.
        if (s.failureCount() < 3)
            continue;
        const auto &sample = samples[key.section(u'|', 0, 0)];
        // The earlier list's fit: none below 5 lives, the regression below 10, the likelihood fit from 10.
        std::optional<reliability::WeibullFit> fit;
        if (sample.first.size() >= 10)
            fit = reliability::fitWeibullMle(sample.first, sample.second);
        else if (sample.first.size() >= 5)
            fit = reliability::fitWeibullRegression(sample.first, sample.second);
        // The pair's mean interval: failures on days 0, 30 and 90 give 90 / 2 = 45 days.
        double interval = double(s.failureDates.front().daysTo(s.failureDates.back())) / double(s.failureCount() - 1);
        if (fit && fit->beta > 1)
            interval = fit->eta * std::pow(std::log(2.0), 1 / fit->beta);
        // Inspect-by is the last failure plus the interval, floored and at least one day, less the
        // lead. With an interval of 45.7 and a lead of 7, it falls 38 days after the last failure.
        // The pair is listed when that day is no later than the horizon's end.
        const QDate inspectBy = s.failureDates.back().addDays(qint64(std::floor(std::max(1.0, interval)))).addDays(-lead);
        if (inspectBy <= today.addDays(horizon))
            listed.insert(key);
    }
    return listed;
}

// Per 依据: listed item-weeks and the failures they caught.
std::map<int, std::pair<qint64, qint64>> &byBasis()
{
    // Shared by every week of main. For each basis's integer value it holds the listed item-weeks
    // and the week failures those rows caught. The std::map keeps them in basis order for
    // printing.
    static std::map<int, std::pair<qint64, qint64>> tally;
    return tally;
}

// The risk rule alone (as if no type had a recommended cycle): the same lives, fits and rule as
// the list, through the library's own pieces.
QSet<QString> riskRule(const std::vector<Failure> &log, const inspection::DueParameters &parameters)
{
    // The window here is the list's own look-back taken from the parameters, not the earlier
    // rule's three years.
    std::map<QString, std::vector<QDate>> pairs;
    for (const Failure &f : log) {
        if (f.date <= parameters.today && f.date >= parameters.lookBackStart())
            pairs[f.type + u'|' + f.equipment].push_back(f.date);
    }
    std::map<QString, reliability::FailureSeries> lives;
    QHash<QString, std::pair<std::vector<double>, std::vector<double>>> samples;
    for (auto &[key, dates] : pairs) {
        // Dates are sorted before the lives are built, since they arrive in the log file's order.
        std::sort(dates.begin(), dates.end());
        lives[key] = reliability::buildFailureSeries(dates, parameters.minIntervalDays, parameters.today);
        auto &sample = samples[key.section(u'|', 0, 0)];
        sample.first.insert(sample.first.end(), lives[key].completeDays.begin(), lives[key].completeDays.end());
        sample.second.insert(sample.second.end(), lives[key].suspensionDays.begin(), lives[key].suspensionDays.end());
    }
    QSet<QString> listed;
    for (const auto &[key, pairLives] : lives) {
        const auto &sample = samples[key.section(u'|', 0, 0)];
        inspection::TypeLifeModel model = inspection::typeLifeModel(sample.first, sample.second);
        // Clearing the recommended cycle plays each type as if it had none.
        model.recommendedCycleDays.reset();
        // The key is split back into its parts: after the bar is the machine, before it the type.
        const auto row = inspection::dueRowFor({key.section(u'|', 1), key.section(u'|', 0, 0), inspection::PairLives::of(pairLives), {}}, model, parameters);
        // Only rows chosen on the risk basis and actually listed count. Rows on other bases and
        // unlisted rows are dropped.
        if (row && row->basis == inspection::DueBasis::Risk && row->status != inspection::DueStatus::NotListed)
            listed.insert(key);
    }
    return listed;
}

// Running totals for one list over all weeks: the item-weeks it listed and the week failures those
// items caught.
struct Tally {
    qint64 listed = 0;
    qint64 caught = 0;
    // How many times better than a random list: failures caught per listed item over the week
    // failures per pair. With 20 caught of 100 listed and 50 failures over 1,000 pair-weeks, 0.2 /
    // 0.05 = 4. No listed items or no failures gives 0 instead of a division by zero.
    double ratio(qint64 coming, qint64 pairs) const
    {
        if (listed == 0 || coming == 0)
            return 0;
        return (double(caught) / double(listed)) / (double(coming) / double(pairs));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../shared/data/component-failures.csv");
    const std::vector<Failure> log = readLog(path);
    if (log.empty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 2;
    }
    QTemporaryDir dir;
    QString error;
    auto store = db::DataStore::open(dir.filePath(QStringLiteral("replay.mdb")), db::DataStore::OpenMode::CreateIfMissing, error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSet<QString> allPairs;
    {
        // The whole log goes into the register once, in one transaction. Every record is written
        // as a day-shift failure of 2 hours and one occurrence, and each week's list reads this
        // same file.
        db::Transaction transaction(store->database());
        QString message;
        transaction.begin(message);
        QSet<QString> machines;
        for (const Failure &f : log) {
            db::ExecuteSql(store->database(),
                           QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) values (?, ?, ?, ?, ?, ?)"),
                           {dateText(f.date), QStringLiteral("白班"), f.equipment, f.type, 2.0, 1}, message);
            machines.insert(f.equipment);
        }
        // The population for the random list: every machine seen, paired with each of the four
        // types, whether or not that pair ever failed.
        for (const QString &machine : machines)
            for (const char *component : {"comp1", "comp2", "comp3", "comp4"})
                allPairs.insert(typeName(QString::fromLatin1(component)) + u'|' + machine);
        transaction.commit(message);
    }

    constexpr qint64 kWeek = 7;
    Tally current;
    Tally earlier;
    Tally risk;
    qint64 coming = 0;
    qint64 pairWeeks = 0;
    std::printf("week        listed  caught  earlier-listed  earlier-caught  failures\n");
    // Weeks step by seven days and stop once a whole week would no longer end within the year, so
    // only full weeks are replayed.
    for (QDate week(2020, 3, 2); week.addDays(kWeek) <= QDate(2020, 12, 31); week = week.addDays(kWeek)) {
        const QDate today = week.addDays(-1); // everything before the week is known
        inspection::DueParameters parameters = inspection::defaultDueParameters(today);
        // A one-week horizon makes each list a call for the coming week alone, matching the
        // failures counted below.
        parameters.horizonDays = kWeek;
        const inspection::DueResult result = inspection::findDueInspections(store->database(), parameters);
        QSet<QString> listed;
        for (const inspection::DueRow &row : result.rows)
            listed.insert(row.faultType + u'|' + row.equipmentNo);
        const QSet<QString> before = earlierRule(log, today, kWeek, parameters.leadDays);
        const QSet<QString> risky = riskRule(log, parameters);
        QSet<QString> failed;
        qint64 weekFailures = 0;
        for (const Failure &f : log) {
            if (f.date >= week && f.date < week.addDays(kWeek)) {
                failed.insert(f.type + u'|' + f.equipment);
                ++weekFailures;
            }
        }
        // Counts failures, not pairs, in the week whose pair is on the list, so a pair that fails
        // twice counts twice.
        const auto caughtOf = [&](const QSet<QString> &list) {
            qint64 caught = 0;
            for (const Failure &f : log)
                caught += f.date >= week && f.date < week.addDays(kWeek) && list.contains(f.type + u'|' + f.equipment);
            return caught;
        };
        const qint64 caught = caughtOf(listed);
        // Each row is credited only with the failures of its own pair.
        for (const inspection::DueRow &row : result.rows) {
            auto &[items, hits] = byBasis()[int(row.basis)];
            ++items;
            hits += caughtOf({row.faultType + u'|' + row.equipmentNo});
        }
        const qint64 caughtBefore = caughtOf(before);
        current.listed += listed.size();
        current.caught += caught;
        const qint64 caughtRisky = caughtOf(risky);
        risk.listed += risky.size();
        risk.caught += caughtRisky;
        earlier.listed += before.size();
        earlier.caught += caughtBefore;
        coming += weekFailures;
        // Every week adds the whole population, so coming / pairWeeks is the expected number of
        // failures per item on a list picked at random.
        pairWeeks += allPairs.size();
        std::printf("%s  %6lld  %6lld  %14lld  %14lld  %8lld\n", qPrintable(dateText(week)), qint64(listed.size()),
                    caught, qint64(before.size()), caughtBefore, weekFailures);
    }
    std::printf("\nlisted item-weeks %lld, caught %lld: %.3f failures per listed item; a random list: %.3f\n", current.listed,
                current.caught, current.listed ? double(current.caught) / double(current.listed) : 0.0,
                double(coming) / double(pairWeeks));
    std::printf("this list catches %.2f times as many coming failures per listed item as a random list\n",
                current.ratio(coming, pairWeeks));
    // Indexed by the basis's integer value, so this order has to follow the order of DueBasis's
    // enumerators.
    const char *const names[] = {"预防更换到期", "风险", "平均间隔（数据不足）", "未见耗损"};
    for (const auto &[basis, tally] : byBasis())
        std::printf("  %s: %lld item-weeks, caught %lld: %.2f times a random list\n", names[basis], tally.first, tally.second,
                    tally.first ? (double(tally.second) / double(tally.first)) / (double(coming) / double(pairWeeks)) : 0.0);
    std::printf("the risk rule alone: %lld item-weeks, caught %lld: %.2f times a random list\n", risk.listed, risk.caught,
                risk.ratio(coming, pairWeeks));
    std::printf("the earlier rule: %lld item-weeks, caught %lld: %.2f times a random list\n", earlier.listed, earlier.caught,
                earlier.ratio(coming, pairWeeks));
    return 0;
}
