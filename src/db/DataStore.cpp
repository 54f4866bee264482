#include "db/DataStore.h"

#include "db/BusyWait.h"
#include "db/DataLocation.h"
#include "db/MaintenanceSchema.h"
#include "db/NetworkShare.h"
#include "db/PrivateFile.h"
#include "db/Schema.h"
#include "db/SchemaUpgrade.h"
#include "db/ServerConnection.h"
#include "db/ServerSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <QHash>
#include <QMutex>

#include <atomic>

namespace quorin::db {

namespace {

constexpr int kBusyTimeoutMs = kBusyWaitLimitMs;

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

struct ReadOnlyRegistry {
    QMutex mutex;
    QHash<QString, QString> reasons; // connection name -> why it may not write
};

ReadOnlyRegistry &readOnlyRegistry()
{
    static ReadOnlyRegistry instance;
    return instance;
}

void registerReadOnlyReason(const QString &connectionName, const QString &reason)
{
    ReadOnlyRegistry &registry = readOnlyRegistry();
    const QMutexLocker lock(&registry.mutex);
    if (reason.isEmpty())
        registry.reasons.remove(connectionName);
    else
        registry.reasons.insert(connectionName, reason);
}

} // namespace

QString readOnlyReason(const QSqlDatabase &database)
{
    if (!database.isValid())
        return {};
    ReadOnlyRegistry &registry = readOnlyRegistry();
    const QMutexLocker lock(&registry.mutex);
    return registry.reasons.value(database.connectionName());
}

DataStore::DataStore(QString filePath, QString connectionName)
    : m_filePath(std::move(filePath)), m_connectionName(std::move(connectionName))
{
}

DataStore::~DataStore()
{
    registerReadOnlyReason(m_connectionName, QString());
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

namespace {

QString engineText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Makes the connection's settings; false with the engine's text when the file cannot be opened.
bool openConnection(QSqlDatabase &database, const QString &name, bool readOnly, QString &error)
{
    if (readOnly) {
        // No side file can be made beside the file, so nobody can write it either (a writer needs
        // one): read it as it stands, which also works in WAL mode without the -shm file.
        database.setDatabaseName(QStringLiteral("%1?immutable=1").arg(QUrl::fromLocalFile(name).toString(QUrl::FullyEncoded)));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    } else {
        database.setDatabaseName(name);
        // A second process sharing the file waits for a write lock instead of failing at once.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    if (!database.open()) {
        error = engineText(database.lastError());
        return false;
    }
    if (!readOnly)
        installBusyWait(database); // waits in steps the window can show, not silently
    return true;
}

void applyDurability(QSqlDatabase &database, const QString &filePath, bool newFile)
{
    QSqlQuery pragma(database);
    // FULL: a commit is on disk before it is reported, so a crash or power cut loses nothing
    // that was confirmed to the user.
    pragma.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    pragma.finish();
    // WAL (persistent in the file): readers and one writer of different processes do not
    // block each other, and a crash mid-write leaves the last commit intact. Set on files we
    // create; an existing file keeps its mode, except that WAL is left on a network share.
    const QString journalMode = journalModeFor(filePath);
    if (newFile || journalMode != QLatin1String("WAL")) {
        pragma.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journalMode));
        pragma.finish();
    }
}

// True when a file can be made in the folder (the WAL and journal side files need that).
bool folderTakesNewFiles(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quorin-probe-XXXXXX")));
    return probe.open();
}

// Creates a new data file with its schema under a temporary name in the same folder and moves it
// into place only once the schema is committed: a creation cut off by a kill or a full disk
// leaves no half-made file under the real name.
bool createDataFile(const QString &filePath, QString &error)
{
    const QFileInfo target(filePath);
    // Made under a name nobody can guess, with the mode the user's other new files get (0666 less
    // the umask), which the rename keeps.
    const std::optional<QString> reserved = createPrivateFile(target.absolutePath(), target.fileName(), newFileMode(), error);
    if (!reserved) {
        error = QStringLiteral("无法创建数据文件: %1").arg(error);
        return false;
    }
    const QString temporaryPath = *reserved;
    const QString connection = nextConnectionName();
    bool ok = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (openConnection(database, temporaryPath, false, error)) {
            applyDurability(database, filePath, true);
            ok = createSchema(database, error);
            database.close(); // checkpoints the WAL into the file and removes the side files
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Another process may have created the file meanwhile: its file stays, ours goes.
    if (ok && !QFile::rename(temporaryPath, filePath) && !QFileInfo::exists(filePath)) {
        error = QStringLiteral("无法创建数据文件: %1").arg(QDir::toNativeSeparators(filePath));
        ok = false;
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(temporaryPath + QString::fromLatin1(suffix));
    return ok;
}

} // namespace

std::unique_ptr<DataStore> DataStore::open(const QString &location, OpenMode mode, QString &error)
{
    if (!isServerUrl(location))
        return openFile(location, mode, error);
    const std::optional<DatabaseLocation> server = parseDatabaseLocation(location, error);
    if (!server)
        return nullptr;
    return openServer(*server, mode, error);
}

std::unique_ptr<DataStore> DataStore::openServer(const DatabaseLocation &location, OpenMode mode, QString &error)
{
    std::unique_ptr<DataStore> store(new DataStore(location.displayText(), nextConnectionName()));
    store->m_location = location;
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), store->m_connectionName);
    if (!openServerConnection(database, location, error))
        return nullptr;
    if (isEmptyServerDatabase(database)) {
        if (mode == OpenMode::ExistingOnly) {
            error = QStringLiteral("数据库中没有 Quorin 的数据表: %1").arg(store->m_filePath);
            return nullptr;
        }
        if (!createServerSchema(database, error))
            return nullptr;
        store->m_created = true;
    } else if (std::optional<QString> problem = db::schemaProblem(database)) {
        // Not ours: looked at only, never changed; the caller says what is missing.
        store->m_schemaProblem = std::move(*problem);
    } else {
        // A database of an earlier version gets the equipment details and the work records.
        addMaintenanceSchema(database);
        upgradeHistoryTables(database);
    }
    return store;
}

std::unique_ptr<DataStore> DataStore::openFile(const QString &filePath, OpenMode mode, QString &error)
{
    const QFileInfo info(filePath);
    bool created = false;
    if (!info.exists()) {
        if (mode == OpenMode::ExistingOnly) {
            error = QStringLiteral("数据文件不存在: %1").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
            return nullptr;
        }
        if (!QDir().mkpath(info.absolutePath())) {
            error = QStringLiteral("无法创建数据文件夹: %1").arg(QDir::toNativeSeparators(info.absolutePath()));
            return nullptr;
        }
        if (!createDataFile(info.absoluteFilePath(), error))
            return nullptr;
        created = true;
    }

    std::unique_ptr<DataStore> store(new DataStore(info.absoluteFilePath(), nextConnectionName()));
    store->m_created = created;
    const bool readOnly = !folderTakesNewFiles(info.absolutePath());
    if (readOnly)
        store->m_readOnlyReason =
            QStringLiteral("数据文件夹不可写：%1").arg(QDir::toNativeSeparators(info.absolutePath()));
    store->m_location.filePath = store->m_filePath;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), store->m_connectionName);
        if (!openConnection(database, store->m_filePath, readOnly, error))
            return nullptr;
        // Reading the schema tells a damaged file or a file that is no database at all.
        QSqlQuery probe(database);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !probe.next()) {
            error = engineText(probe.lastError());
            return nullptr;
        }
        const bool noTables = probe.value(0).toLongLong() == 0;
        probe.finish();
        if (noTables && !readOnly) {
            // A file with nothing in it, as an interrupted creation of ours leaves: completed.
            applyDurability(database, store->m_filePath, true);
            if (!createSchema(database, error))
                return nullptr;
            store->m_created = true;
        } else if (std::optional<QString> problem = db::schemaProblem(database)) {
            // Not ours: looked at only, never changed; the caller says what is missing.
            store->m_schemaProblem = std::move(*problem);
        } else if (std::optional<QString> badDate = db::dateProblem(database)) {
            // Refused the same way: read as it is, some parts would count those rows and others not.
            store->m_schemaProblem = std::move(*badDate);
        } else if (!readOnly) {
            applyDurability(database, store->m_filePath, false);
            // Files of earlier versions get the current indexes once; failing that, they still work.
            upgradeIndexes(database);
            addMaintenanceSchema(database);
            upgradeHistoryTables(database);
        }
    }
    registerReadOnlyReason(store->m_connectionName, store->m_readOnlyReason);
    return store;
}

QString defaultDataFilePath()
{
    return locateDataFile();
}

QString defaultDatabaseLocation()
{
    const QString url = configuredDatabaseUrl();
    return url.isEmpty() ? defaultDataFilePath() : url;
}

QString GetConnectionString()
{
    return GetConnectionString(applicationDataFile());
}

QString GetConnectionString(const QString &filePath)
{
    if (isServerUrl(filePath)) {
        QString ignored;
        const std::optional<DatabaseLocation> server = parseDatabaseLocation(filePath, ignored);
        if (server)
            return serverConnectionString(*server);
    }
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
    return app.filePath.isEmpty() ? defaultDatabaseLocation() : app.filePath;
}

bool applicationDatabaseIsServer()
{
    return isServerUrl(applicationDataFile());
}

QString applicationDatabaseDisplayName()
{
    return locationDisplayText(applicationDataFile());
}

QSqlDatabase applicationDatabase()
{
    ApplicationStore &app = applicationStore();
    // A server that went away (restart, network) is asked again on the next action; the failed
    // statement already said "查询错误: …".
    if (app.store && app.store->isServer() && connectionLost(app.store->database()))
        app.store.reset();
    if (!app.store) {
        app.openError.clear();
        app.store = DataStore::open(applicationDataFile(), DataStore::OpenMode::CreateIfMissing, app.openError);
        if (!app.store)
            return {};
        if (!app.store->schemaProblem().isEmpty()) {
            // Refused at open, with what is missing, rather than at the first statement that needs it.
            app.openError = app.store->schemaProblem();
            app.store.reset();
            return {};
        }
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
