/*
 * Fills an EquipmentObservation for a chosen set of equipment: a start date and a model group for
 * each machine, plus the ordered list of model names. Each start begins at periodStart and moves
 * later to the machine's first fault record and to its in-service date, when those are valid and
 * later. Models are grouped ignoring ASCII case and sorted by compareListText, and machines with
 * no model share one extra group at the end. A statement error is returned as its message, and
 * nothing is returned on success.
 */
#include "reliability/EquipmentObservation.h"

#include "db/RawStatement.h"
#include "db/TextHelpers.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace quorin::reliability {

namespace {

// One seek into the index on (设备编号, 日期) per chosen equipment, not a grouped scan of every record.
constexpr auto kSelectFirstRecord = R"sql(
SELECT MIN(日期) FROM 故障登记表 WHERE 设备编号 = ?)sql";

constexpr auto kSelectRegister = R"sql(
SELECT 设备编号, 型号, 投用日期 FROM 设备信息表)sql";

// An invalid date never moves the start, and the start only ever moves later.
void startNoEarlierThan(QDate &start, const QDate &date)
{
    if (date.isValid() && date > start)
        start = date;
}

} // namespace

QString unfilledModelText()
{
    return QStringLiteral("未填型号");
}

std::optional<QString> readEquipmentObservation(const QSqlDatabase &database, const db::EquipmentChoice &equipment,
                                                const QDate &periodStart, EquipmentObservation &observation)
{
    // Index e in every per-machine vector is that machine's position in the choice.
    const size_t count = size_t(equipment.size());
    observation = EquipmentObservation{};
    observation.start.assign(count, periodStart);
    {
        db::RawStatement first(database, QString::fromUtf8(kSelectFirstRecord));
        if (!first.ok())
            return first.errorMessage();
        for (size_t e = 0; e < count; ++e) {
            // Reset before each bind so that one prepared statement serves every machine.
            first.reset();
            first.bind(1, equipment.numbers()[qsizetype(e)]);
            const db::RawStatement::Step step = first.step();
            if (step == db::RawStatement::Step::Error)
                return first.errorMessage();
            if (step == db::RawStatement::Step::Row)
                startNoEarlierThan(observation.start[e], parseStoredDate(first.textBytes(0)));
        }
        first.reset();
    }

    std::vector<QString> modelOf(count);
    {
        db::RawStatement registered(database, QString::fromUtf8(kSelectRegister));
        if (!registered.ok())
            return registered.errorMessage();
        // The whole register is scanned, and rows whose number is not in the choice are skipped.
        for (db::RawStatement::Step step; (step = registered.step()) != db::RawStatement::Step::Done;) {
            if (step == db::RawStatement::Step::Error)
                return registered.errorMessage();
            const qsizetype position = equipment.positionOf(registered.text(0));
            if (position < 0)
                continue;
            // If a number appears twice in the register, the later row's model wins, and the start
            // takes the later of both dates.
            modelOf[size_t(position)] = registered.text(1).trimmed();
            startNoEarlierThan(observation.start[size_t(position)], parseStoredDate(registered.textBytes(2)));
        }
    }

    // Groups in list text order of their models, the machines without one last.
    QHash<QString, QString> shown; // folded model -> first spelling in the choice's order
    for (const QString &model : modelOf) {
        // The first spelling in choice order stands for all its case variants: "ab" then "AB" both
        // show as "ab".
        if (HasText(model) && !shown.contains(foldAsciiCase(model)))
            shown.insert(foldAsciiCase(model), model);
    }
    QStringList models = shown.values();
    // QHash::values has no set order, so the sort alone fixes the group order.
    std::sort(models.begin(), models.end(), [](const QString &a, const QString &b) { return compareListText(a, b) < 0; });
    QHash<QString, qsizetype> groupOf;
    for (qsizetype g = 0; g < models.size(); ++g)
        groupOf.insert(foldAsciiCase(models[g]), g);
    observation.modelGroup.assign(count, -1);
    for (size_t e = 0; e < count; ++e) {
        if (HasText(modelOf[e])) {
            observation.modelGroup[e] = groupOf.value(foldAsciiCase(modelOf[e]));
        } else {
            // The unfilled group is created only when some machine lacks a model, and it takes the
            // index after every sorted model so that it comes last.
            if (observation.unfilledModel < 0) {
                observation.unfilledModel = models.size();
                models << unfilledModelText();
            }
            observation.modelGroup[e] = observation.unfilledModel;
        }
    }
    observation.models = models;
    return std::nullopt;
}

} // namespace quorin::reliability
