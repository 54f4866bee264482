#include "db/DataStore.h"

#include "db/DataLocation.h"
#include "db/NetworkShare.h"
#include "db/Schema.h"
#include "db/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace quorin::db {

namespace {

constexpr int kBusyTimeoutMs = 8000;

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("quorin-%1").arg(++counter);
}

struct ApplicationStore {
    QString filePath;
    std::unique_ptr<DataStore> store;
    QString openError;
};

ApplicationStore &applicationStore()
{
    static ApplicationStore instance;
    return instance;
}

} // namespace

DataStore::DataStore(QString filePath, QString connectionName)
    : m_filePath(std::move(filePath)), m_connectionName(std::move(connectionName))
{
}

DataStore::~DataStore()
{
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase DataStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

std::unique_ptr<DataStore> DataStore::open(const QString &filePath, OpenMode mode, QString &error)
{
    const QFileInfo info(filePath);
    const bool exists = info.exists();
    if (!exists && mode == OpenMode::ExistingOnly) {
        error = QStringLiteral("数据文件不存在: %1").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return nullptr;
    }
    if (!exists && !QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("无法创建数据文件夹: %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return nullptr;
    }

    std::unique_ptr<DataStore> store(new DataStore(info.absoluteFilePath(), nextConnectionName()));
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), store->m_connectionName);
        database.setDatabaseName(store->m_filePath);
        // A second process sharing the file waits for a write lock instead of failing at once.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!database.open()) {
            error = database.lastError().text();
            return nullptr;
        }
        QSqlQuery pragma(database);
        // FULL: a commit is on disk before it is reported, so a crash or power cut loses nothing
        // that was confirmed to the user.
        pragma.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        pragma.finish();
        // WAL (persistent in the file): readers and one writer of different processes do not
        // block each other, and a crash mid-write leaves the last commit intact. Set on files we
        // create; an existing file keeps its mode, except that WAL is left on a network share.
        const QString journalMode = journalModeFor(store->m_filePath);
        if (!exists || journalMode != QLatin1String("WAL")) {
            pragma.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journalMode));
            pragma.finish();
        }
        if (!exists) {
            if (!createSchema(database, error)) {
                database.close();
                return nullptr;
            }
            store->m_created = true;
        } else {
            // Files of earlier versions get the current indexes once; failing that, they still work.
            upgradeIndexes(database);
        }
    }
    return store;
}

QString defaultDataFilePath()
{
    return locateDataFile();
}

QString GetConnectionString()
{
    return GetConnectionString(applicationDataFile());
}

QString GetConnectionString(const QString &filePath)
{
    return QStringLiteral("Driver=QSQLITE;Database=%1;Options=QSQLITE_BUSY_TIMEOUT=%2;Synchronous=FULL")
        .arg(QDir::toNativeSeparators(filePath))
        .arg(kBusyTimeoutMs);
}

void setApplicationDataFile(const QString &filePath)
{
    ApplicationStore &app = applicationStore();
    app.store.reset();
    app.openError.clear();
    app.filePath = filePath;
}

QString applicationDataFile()
{
    ApplicationStore &app = applicationStore();
    return app.filePath.isEmpty() ? defaultDataFilePath() : app.filePath;
}

QSqlDatabase applicationDatabase()
{
    ApplicationStore &app = applicationStore();
    if (!app.store) {
        app.openError.clear();
        app.store = DataStore::open(applicationDataFile(), DataStore::OpenMode::CreateIfMissing, app.openError);
        if (!app.store)
            return {};
        // Closed with the application object: left to static destruction, the connection would
        // be removed after Qt's own SQL registry is gone, and the program would crash on exit.
        static const bool closesWithApplication = [] {
            qAddPostRoutine(closeApplicationDatabase);
            return true;
        }();
        Q_UNUSED(closesWithApplication);
    }
    return app.store->database();
}

QString applicationOpenError()
{
    return applicationStore().openError;
}

void closeApplicationDatabase()
{
    applicationStore().store.reset();
}

} // namespace quorin::db
