/*
 * Reads and writes the due list's remembered choices through a fresh QSettings on each call. That
 * store is the user's own, or the INI file set by useSettingsFile. Stored numbers are clamped into
 * the window's ranges, and missing or unreadable ones fall back to the defaults.
 */
#include "inspection/InspectionSettings.h"

#include <QSettings>

#include <algorithm>
#include <memory>

namespace quorin::inspection {

namespace {

const QString kOpenAtStartKey = QStringLiteral("inspection/openAtStart");
const QString kHorizonKey = QStringLiteral("inspection/horizonDays");
const QString kLeadKey = QStringLiteral("inspection/leadDays");
const QString kByModelKey = QStringLiteral("inspection/byModel");

// A function-local static holds the path, so each settings() call sees the latest useSettingsFile
// value; an empty path means the user's store.
QString &settingsFile()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> settings()
{
    if (!settingsFile().isEmpty())
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Quorin"), QStringLiteral("Quorin"));
}

// Example with a maximum of 60: a stored 9999 comes back as 60, a stored -5 as 0, and text that is
// not a number as fallback.
qint64 storedNumber(const QSettings &store, const QString &key, qint64 fallback, qint64 maximum)
{
    bool ok = false;
    const qint64 value = store.value(key).toLongLong(&ok);
    // A hand-edited file must not give the window a value it would refuse.
    return ok ? std::clamp<qint64>(value, 0, maximum) : fallback;
}

} // namespace

bool openAtStart()
{
    return settings()->value(kOpenAtStartKey, true).toBool();
}

void setOpenAtStart(bool open)
{
    settings()->setValue(kOpenAtStartKey, open);
}

DueParameters rememberedParameters(const QDate &today)
{
    // Starting from today's defaults keeps the fields not stored here, such as showMonitoring, at
    // their default values.
    DueParameters parameters = defaultDueParameters(today);
    const auto store = settings();
    parameters.horizonDays = storedNumber(*store, kHorizonKey, kDefaultHorizonDays, kMaxHorizonDays);
    parameters.leadDays = storedNumber(*store, kLeadKey, kDefaultLeadDays, kMaxLeadDays);
    parameters.byModel = store->value(kByModelKey, false).toBool();
    return parameters;
}

void rememberParameters(const DueParameters &parameters)
{
    const auto store = settings();
    store->setValue(kHorizonKey, parameters.horizonDays);
    store->setValue(kLeadKey, parameters.leadDays);
    store->setValue(kByModelKey, parameters.byModel);
}

void useSettingsFile(const QString &iniPath)
{
    settingsFile() = iniPath;
}

} // namespace quorin::inspection
