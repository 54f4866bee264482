#include "db/Backup.h"

#include "db/AuditLog.h"
#include "db/DatabaseUrl.h"
#include "db/HistorySchema.h"

#include "db/NetworkShare.h"
#include "db/PrivateFile.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <vector>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quorin::db {

namespace {

constexpr int kBusyTimeoutMs = 8000;
constexpr std::chrono::seconds kBackupPatience{30};
constexpr auto kDateTimeStamp = "yyyyMMdd-HHmmss";

// The columns every part of the program relies on; a file that lacks one is not ours.
constexpr const char *kSchemaProbes[] = {
    "select 序号, 设备编号, 设备名称 from 设备信息表 limit 0",
    "select 序号, 故障字段 from 故障字段表 limit 0",
    "select 序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数 from 故障登记表 limit 0",
};

class Connection {
public:
    Connection(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        m_status = sqlite3_open_v2(name.constData(), &m_handle, flags, nullptr);
        if (m_handle)
            sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close_v2(m_handle); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_status == SQLITE_OK; }
    sqlite3 *handle() const { return m_handle; }
    QString error() const
    {
        return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(m_status));
    }
    bool exec(const char *sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The first column of every row, as text; nothing when the statement fails.
    std::optional<QStringList> texts(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        QStringList rows;
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE)
            return std::nullopt;
        return rows;
    }
    // Every row of a statement with bound texts, each row's columns as text; nothing (and the
    // engine's words in error()) when it fails. One statement only: anything after it is refused.
    std::optional<std::vector<QStringList>> rows(const QString &sql, const QStringList &values = {})
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK)
            return std::nullopt;
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(statement);
            return std::nullopt;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray value = values.at(i).toUtf8();
            sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        std::vector<QStringList> result;
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE)
            return std::nullopt;
        return result;
    }
    bool run(const QString &sql, const QStringList &values = {}) { return rows(sql, values).has_value(); }
    bool prepares(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        const bool prepared = sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) == SQLITE_OK;
        sqlite3_finalize(statement);
        return prepared;
    }

private:
    sqlite3 *m_handle = nullptr;
    int m_status = SQLITE_ERROR;
};

bool hasSqliteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

FileCheck checkOpenConnection(Connection &connection, CheckDepth depth)
{
    FileCheck check;
    const char *pragma = depth == CheckDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    const std::optional<QStringList> verdict = connection.texts(pragma);
    if (!verdict) {
        check.problem = QStringLiteral("数据文件已损坏: %1").arg(connection.error());
        return check;
    }
    if (verdict->size() != 1 || verdict->constFirst() != QLatin1String("ok")) {
        // The engine lists every damaged page; the first few say enough.
        const QStringList lines = verdict->join(u'\n').split(u'\n', Qt::SkipEmptyParts);
        QString detail = lines.mid(0, 3).join(QStringLiteral("; "));
        if (lines.size() > 3)
            detail += QStringLiteral("; …");
        check.problem = QStringLiteral("数据文件已损坏: %1").arg(detail);
        return check;
    }
    for (const char *probe : kSchemaProbes) {
        if (!connection.prepares(probe)) {
            check.problem = QStringLiteral("不是Quorin数据文件（缺少设备信息表、故障字段表或故障登记表）");
            return check;
        }
    }
    check.ok = true;
    check.isQuorinFile = true;
    return check;
}

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies every page of the source into the destination in one step, that is within one read
// transaction of the source: the copy is the database as it was at one moment.
bool copyPages(sqlite3 *destination, sqlite3 *source, QString &error)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        error = QString::fromUtf8(sqlite3_errmsg(destination));
        return false;
    }
    // Each step already waits the busy timeout for a lock; a writer busy for longer in total
    // than the patience below makes the copy fail rather than hang.
    const auto giveUp = std::chrono::steady_clock::now() + kBackupPatience;
    int status = SQLITE_OK;
    do {
        status = sqlite3_backup_step(backup, -1);
        if (status != SQLITE_BUSY && status != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    } while (std::chrono::steady_clock::now() < giveUp);
    const int finished = sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE || finished != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errstr(status != SQLITE_DONE ? status : finished));
        if (finished != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(destination));
        return false;
    }
    return true;
}

// A connection that reads the live file: read-write when we may (a crashed writer's journal is
// then rolled back as usual), else read-only.
std::unique_ptr<Connection> openSource(const QString &dataFile, QString &error)
{
    if (!QFileInfo::exists(dataFile)) {
        error = QStringLiteral("数据文件不存在: %1").arg(QDir::toNativeSeparators(dataFile));
        return nullptr;
    }
    auto source = std::make_unique<Connection>(dataFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!source->ok())
        source = std::make_unique<Connection>(dataFile, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!source->ok()) {
        error = QStringLiteral("无法打开数据文件 %1（%2）").arg(QDir::toNativeSeparators(dataFile), source->error());
        return nullptr;
    }
    return source;
}

// A consistent, checked copy of the source connection's main database, written into a private file
// beside targetPath and renamed over it once it is on the disk.
bool copyIntoNewFile(sqlite3 *source, const QString &targetPath, mode_t mode, QString &error, bool &targetFault,
                     CheckDepth depth = CheckDepth::Full)
{
    const QFileInfo target(targetPath);
    targetFault = true;
    const std::optional<QString> part = createPrivateFile(target.absolutePath(), target.fileName(), mode, error);
    if (!part) {
        error = QStringLiteral("无法写入 %1（%2）").arg(QDir::toNativeSeparators(target.absolutePath()), error);
        return false;
    }
    const QString &partPath = *part;
    {
        // The private file exists already: never created, and never a link, by the engine.
        Connection copy(partPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX);
        if (!copy.ok()) {
            error = QStringLiteral("无法写入 %1（%2）").arg(QDir::toNativeSeparators(partPath), copy.error());
            removeWithCompanions(partPath);
            return false;
        }
        if (!copyPages(copy.handle(), source, error)) {
            error = QStringLiteral("复制数据时出错（%1）").arg(error);
            const int written = sqlite3_errcode(copy.handle()) & 0xff;
            targetFault = written == SQLITE_FULL || written == SQLITE_IOERR || written == SQLITE_CANTOPEN;
            removeWithCompanions(partPath);
            return false;
        }
        // A backup is one self-contained file, whatever journal the live file uses.
        copy.exec("PRAGMA journal_mode = DELETE");
        const FileCheck check = checkOpenConnection(copy, depth);
        if (!check.ok) {
            error = check.problem;
            targetFault = false;
            removeWithCompanions(partPath);
            return false;
        }
    }
    if (!syncToDisk(partPath, false)) {
        error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(partPath));
        removeWithCompanions(partPath);
        return false;
    }
    // rename() replaces an existing target (or a link in its place) in one step: the old file or the new one.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        removeWithCompanions(partPath);
        return false;
    }
    syncToDisk(target.absolutePath(), true);
    return true;
}

QDateTime timeInName(const QString &fileName)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d{8}-\\d{6})"));
    const QRegularExpressionMatch match = stamp.match(fileName);
    if (!match.hasMatch())
        return {};
    return QDateTime::fromString(match.captured(1), QString::fromLatin1(kDateTimeStamp));
}

} // namespace

FileCheck checkDataFile(const QString &path, CheckDepth depth)
{
    FileCheck check;
    if (!QFileInfo(path).isFile()) {
        check.problem = QStringLiteral("文件不存在: %1").arg(QDir::toNativeSeparators(path));
        return check;
    }
    if (!hasSqliteHeader(path)) {
        check.problem = QStringLiteral("不是Quorin数据文件");
        return check;
    }
    Connection connection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!connection.ok()) {
        check.problem = QStringLiteral("无法打开文件: %1").arg(connection.error());
        return check;
    }
    return checkOpenConnection(connection, depth);
}

QString serverBackupHint()
{
    return QStringLiteral("数据库在服务器上，备份和恢复由服务器负责：请用 pg_dump / pg_restore（例如 "
                          "pg_dump -Fc -f quorin.dump quorin），Quorin 的备份只用于数据文件");
}

BackupOutcome backupDataFile(const QString &dataFile, const QString &targetPath, CheckDepth depth)
{
    if (isServerUrl(dataFile)) {
        BackupOutcome refused;
        refused.message = serverBackupHint();
        return refused;
    }
    BackupOutcome outcome;
    const QFileInfo target(targetPath);
    const auto failed = [&](const QString &why) {
        outcome.message = QStringLiteral("备份失败: %1").arg(why);
        return outcome;
    };
    if (target.absoluteFilePath() == QFileInfo(dataFile).absoluteFilePath())
        return failed(QStringLiteral("备份文件不能是数据文件本身"));

    QString error;
    std::unique_ptr<Connection> source = openSource(dataFile, error);
    if (!source)
        return failed(error);
    // The folders made for this copy go again when it fails: a failed command leaves nothing behind.
    QStringList madeFolders;
    for (QDir folder(target.absolutePath()); !folder.exists(); folder.setPath(QFileInfo(folder.absolutePath()).absolutePath()))
        madeFolders.prepend(folder.absolutePath());
    const auto removeMadeFolders = [&] {
        for (auto folder = madeFolders.crbegin(); folder != madeFolders.crend(); ++folder)
            QDir().rmdir(*folder);
    };
    outcome.targetFailed = true;
    if (!QDir().mkpath(target.absolutePath())) {
        removeMadeFolders();
        return failed(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    }
    if (!copyIntoNewFile(source->handle(), target.absoluteFilePath(), fileModeOf(dataFile), error, outcome.targetFailed,
                         depth)) {
        removeMadeFolders();
        return failed(error);
    }
    outcome.targetFailed = false;
    outcome.ok = true;
    outcome.path = target.absoluteFilePath();
    outcome.message = QStringLiteral("已备份到 %1").arg(QDir::toNativeSeparators(outcome.path));
    return outcome;
}

QString backupFolderFor(const QString &dataFile)
{
    const QDir folder = QFileInfo(dataFile).absoluteDir();
    if (folder.dirName() == QLatin1String("data") && !folder.isRoot())
        return QFileInfo(folder.absolutePath()).absolutePath() + QStringLiteral("/backup");
    return folder.absolutePath() + QStringLiteral("/backup");
}

QString manualBackupName(const QDateTime &when)
{
    return QStringLiteral("data-%1.mdb").arg(when.toString(QString::fromLatin1(kDateTimeStamp)));
}

QString defaultBackupPath(const QString &dataFile, const QDateTime &when)
{
    return backupFolderFor(dataFile) + u'/' + manualBackupName(when);
}

QString preRestoreBackupName(const QDateTime &when)
{
    return QStringLiteral("before-restore-%1.mdb").arg(when.toString(QString::fromLatin1(kDateTimeStamp)));
}

namespace {

QString quotedName(QString identifier)
{
    return u'"' + identifier.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

struct Column {
    QString name;
    QString type;
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
};

// The tables of one attached database ("main" or "restored", our own names), without the engine's own.
QStringList tablesOf(Connection &connection, const char *schema)
{
    QStringList names;
    const auto found = connection.rows(
        QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
            .arg(QLatin1String(schema)));
    for (const QStringList &row : found.value_or(std::vector<QStringList>{}))
        names << row.value(0);
    return names;
}

std::vector<Column> columnsOf(Connection &connection, const char *schema, const QString &table)
{
    std::vector<Column> columns;
    const auto found = connection.rows(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info(?1, ?2)"),
        {table, QLatin1String(schema)});
    for (const QStringList &row : found.value_or(std::vector<QStringList>{}))
        columns.push_back({row.value(0), row.value(1), row.value(2) == QLatin1String("1"), row.value(3) == QLatin1String("1"),
                           row.value(4) != QLatin1String("0")});
    return columns;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Why a file cannot become this version's data, or nothing: a data format newer than this version,
// or a column this version's saves would leave empty where the file demands a value.
// knownColumns gives, per table, the columns this version fills (empty: a table it does not know).
std::optional<QString> foreignProblem(Connection &connection, const char *schema,
                                      const std::function<QStringList(const QString &)> &knownColumns)
{
    const auto version = connection.rows(QStringLiteral("PRAGMA %1.user_version").arg(QLatin1String(schema)));
    const int userVersion = version && !version->empty() ? version->front().value(0).toInt() : 0;
    if (userVersion > kSchemaVersion)
        return QStringLiteral("所选文件来自更新的版本（数据格式 %1，本版本只能读到 %2）").arg(userVersion).arg(kSchemaVersion);
    for (const QString &table : tablesOf(connection, schema)) {
        const QStringList known = knownColumns(table);
        if (known.isEmpty())
            continue; // a table of its own: taken over whole
        for (const Column &column : columnsOf(connection, schema, table)) {
            if (column.notNull && !column.hasDefault && !column.primaryKey && !containsName(known, column.name))
                return QStringLiteral("所选文件的%1有本版本无法填写的列 %2").arg(table, column.name);
        }
    }
    const QString schemaName = QLatin1String(schema);
    for (const DateColumn &date : dateColumns()) {
        const auto declared = connection.rows(
            QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = ?1").arg(schemaName), {date.table});
        if (!declared || declared->empty() || declaresIsoDateCheck(declared->front().value(0), date.column))
            continue;
        const bool hasColumn = std::ranges::any_of(columnsOf(connection, schema, date.table),
                                                   [&](const Column &column) { return column.name == date.column; });
        if (!hasColumn)
            continue;
        const auto bad = connection.rows(firstBadDateStatement(schemaName, date));
        if (!bad)
            return QStringLiteral("数据文件无法读取：%1").arg(connection.error());
        if (!bad->empty())
            return badDateText(date, bad->front().value(0), bad->front().value(2), bad->front().value(1));
    }
    return std::nullopt;
}

QStringList requiredColumnsOf(const QString &table)
{
    for (const RequiredTable &required : requiredColumns()) {
        if (required.table.compare(table, Qt::CaseInsensitive) == 0)
            return required.columns;
    }
    return {};
}

// A declared type taken over from a file only when it is a plain type name ("TEXT", "VARCHAR(20)").
QString plainTypeOf(const QString &declared)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]*(\\([0-9, ]*\\))?$"));
    return plain.match(declared).hasMatch() ? declared : QString();
}

// Creates a table the live file lacks, and its indexes, from the restored file's own statements.
bool createTableFrom(Connection &live, const QString &table, QString &error)
{
    const auto statements = live.rows(
        QStringLiteral("SELECT type, sql FROM restored.sqlite_schema WHERE tbl_name = ?1 AND sql IS NOT NULL "
                       "ORDER BY type = 'index'"),
        {table});
    if (!statements) {
        error = live.error();
        return false;
    }
    static const QRegularExpression creation(QStringLiteral("^\\s*CREATE\\s+(TABLE|INDEX|UNIQUE\\s+INDEX)\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QStringList &statement : *statements) {
        if (!creation.match(statement.value(1)).hasMatch())
            continue; // triggers and views are not data
        if (!live.run(statement.value(1))) {
            error = live.error();
            return false;
        }
    }
    return true;
}

// Replaces every table's rows in the live file ("main") by those of the attached "restored" file,
// inside the caller's write transaction. Tables and columns only the restored file has are added.
bool replaceTables(Connection &live, QString &error)
{
    const auto fail = [&] {
        error = live.error();
        return false;
    };
    // The audit log is the live database's own record and is never rewritten: it stays as it is,
    // and the restore adds its row to it.
    const auto notTheLog = [](QStringList tables) {
        tables.removeIf([](const QString &table) { return table.compare(QString::fromUtf8(kAuditTable), Qt::CaseInsensitive) == 0; });
        return tables;
    };
    const QStringList restoredTables = notTheLog(tablesOf(live, "restored"));
    const QStringList liveTables = notTheLog(tablesOf(live, "main"));
    for (const QString &table : liveTables) {
        if (!containsName(restoredTables, table) && !live.run(QStringLiteral("DELETE FROM main.%1").arg(quotedName(table))))
            return fail();
    }
    for (const QString &table : restoredTables) {
        if (!containsName(liveTables, table)) {
            if (!createTableFrom(live, table, error))
                return false;
        } else {
            QStringList liveColumns;
            for (const Column &column : columnsOf(live, "main", table))
                liveColumns << column.name;
            for (const Column &column : columnsOf(live, "restored", table)) {
                if (containsName(liveColumns, column.name))
                    continue;
                const QString addition = QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3")
                                             .arg(quotedName(table), quotedName(column.name), plainTypeOf(column.type));
                if (!live.run(addition))
                    return fail();
            }
        }
        QStringList columns;
        for (const Column &column : columnsOf(live, "restored", table))
            columns << quotedName(column.name);
        const QString list = columns.join(u',');
        if (!live.run(QStringLiteral("DELETE FROM main.%1").arg(quotedName(table)))
            || !live.run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM restored.%1").arg(quotedName(table), list)))
            return fail();
    }
    // The numbers AUTOINCREMENT gave out go with the data, so that none is given out twice.
    if (live.prepares("SELECT 1 FROM main.sqlite_sequence") && live.prepares("SELECT 1 FROM restored.sqlite_sequence")) {
        if (!live.run(QStringLiteral("DELETE FROM main.sqlite_sequence"))
            || !live.run(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM restored.sqlite_sequence")))
            return fail();
    }
    return true;
}

// Gives a file opened outside the program the recycle bin, import and audit tables it may lack
// (a file or backup of an earlier version), then writes the restore's audit row, inside the
// caller's transaction.
bool logRestore(Connection &connection, const QString &fromPath, QString &error)
{
    for (const QString &statement : historyTableStatements(Engine::SQLite)) {
        if (!connection.run(statement)) {
            error = connection.error();
            return false;
        }
    }
    const Actor actor = fileActor();
    if (!connection.run(QStringLiteral("INSERT INTO main.操作日志 (时间, 用户, 工作站, 操作, 对象, 行数, 详情) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)"),
                        {actor.time, actor.user, actor.workstation, QString::fromUtf8(audit::kBackupRestore),
                         QFileInfo(fromPath).fileName(), QDir::toNativeSeparators(QFileInfo(fromPath).absoluteFilePath())})) {
        error = connection.error();
        return false;
    }
    return true;
}

// Waits for the live file's write lock as a backup waits for its pages: a writer that keeps it
// longer than the patience makes the restore fail, never half-done.
bool beginImmediate(Connection &live)
{
    const auto giveUp = std::chrono::steady_clock::now() + kBackupPatience;
    do {
        if (live.exec("BEGIN IMMEDIATE"))
            return true;
        if (sqlite3_errcode(live.handle()) != SQLITE_BUSY)
            return false;
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}

QString readOnlyUri(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
}

} // namespace

RestoreOutcome restoreDataFile(const QString &dataFile, const QString &fromPath, const QDateTime &when)
{
    if (isServerUrl(dataFile)) {
        RestoreOutcome refused;
        refused.refused = true;
        refused.message = serverBackupHint();
        return refused;
    }
    RestoreOutcome outcome;
    const auto failed = [&](const QString &why) {
        outcome.message = QStringLiteral("恢复失败: %1；当前数据未改变").arg(why);
        return outcome;
    };
    const auto refused = [&](const QString &why) {
        outcome.refused = true;
        return failed(why);
    };
    if (QFileInfo(fromPath).absoluteFilePath() == QFileInfo(dataFile).absoluteFilePath())
        return refused(QStringLiteral("所选文件就是当前数据文件"));
    const FileCheck check = checkDataFile(fromPath, CheckDepth::Full);
    if (!check.ok)
        return refused(check.problem);
    const QString safety = backupFolderFor(dataFile) + u'/' + preRestoreBackupName(when);

    QString error;
    if (QFileInfo::exists(dataFile) && checkDataFile(dataFile, CheckDepth::Quick).ok) {
        // The live file's write lock is taken first and held to the end: the copy of what is
        // replaced and the replacement are one step for every other writer, who either saved
        // before it (and is in the copy) or waits and then saves into the restored data.
        Connection live(dataFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
        if (!live.ok())
            return failed(live.error());
        if (!live.run(QStringLiteral("ATTACH DATABASE ?1 AS restored"), {readOnlyUri(fromPath)}))
            return failed(live.error());
        if (!beginImmediate(live))
            return failed(QStringLiteral("数据库忙：%1").arg(live.error()));
        const auto abandon = [&](const QString &why) {
            live.exec("ROLLBACK");
            return failed(why);
        };
        const std::function<QStringList(const QString &)> liveColumns = [&](const QString &table) {
            QStringList names;
            for (const Column &column : columnsOf(live, "main", table))
                names << column.name;
            return names;
        };
        if (const std::optional<QString> problem = foreignProblem(live, "restored", liveColumns)) {
            live.exec("ROLLBACK");
            return refused(*problem);
        }
        if (!QDir().mkpath(QFileInfo(safety).absolutePath()))
            return abandon(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(QFileInfo(safety).absolutePath())));
        {
            // Read on a connection of its own (the engine copies no pages from a connection that
            // holds the write lock); with that lock held here, what it reads is the latest data.
            std::unique_ptr<Connection> reader = openSource(dataFile, error);
            bool targetFault = false;
            if (!reader || !copyIntoNewFile(reader->handle(), safety, fileModeOf(dataFile), error, targetFault))
                return abandon(QStringLiteral("无法保存恢复前的数据: %1").arg(error));
        }
        outcome.safetyBackup = QFileInfo(safety).absoluteFilePath();
        if (!replaceTables(live, error) || !logRestore(live, fromPath, error))
            return abandon(error);
        if (!live.exec("COMMIT"))
            return abandon(live.error());
        live.exec("DETACH DATABASE restored");
        live.exec("PRAGMA wal_checkpoint(PASSIVE)");
    } else {
        {
            Connection source(fromPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
            if (!source.ok())
                return failed(source.error());
            if (const std::optional<QString> problem = foreignProblem(source, "main", requiredColumnsOf))
                return refused(*problem);
        }
        const QFileInfo info(dataFile);
        const mode_t mode = info.exists() ? fileModeOf(dataFile) : newFileMode();
        if (info.exists()) {
            // What cannot be read as a database any more (the reason for many restores) is kept
            // byte for byte.
            const QString damaged = safety.chopped(4) + QStringLiteral("-damaged.mdb");
            if (!QDir().mkpath(QFileInfo(damaged).absolutePath()))
                return failed(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(QFileInfo(damaged).absolutePath())));
            for (const char *suffix : {"", "-wal"}) {
                const QString from = dataFile + QLatin1String(suffix);
                if (QFileInfo::exists(from) && !copyFileWhole(from, damaged + QLatin1String(suffix), mode, error))
                    return failed(QStringLiteral("无法复制 %1: %2").arg(QDir::toNativeSeparators(from), error));
            }
            outcome.safetyBackup = QFileInfo(damaged).absoluteFilePath();
        }
        // No usable file to write into: a fresh copy is made beside it and renamed over it, after
        // the damaged file's journal files are set aside (they belong to the old contents).
        if (!QDir().mkpath(info.absolutePath()))
            return failed(QStringLiteral("无法创建数据文件夹: %1").arg(QDir::toNativeSeparators(info.absolutePath())));
        const std::optional<QString> part = createPrivateFile(info.absolutePath(), info.fileName(), mode, error);
        if (!part)
            return failed(error);
        {
            Connection source(fromPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
            Connection copy(*part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX);
            if (!source.ok() || !copy.ok() || !copyPages(copy.handle(), source.handle(), error)) {
                removeWithCompanions(*part);
                return failed(error.isEmpty() ? copy.error() : error);
            }
            // The damaged file's log cannot be read any more: the restored data's log carries on.
            if (!copy.exec("BEGIN IMMEDIATE") || !logRestore(copy, fromPath, error) || !copy.exec("COMMIT")) {
                if (error.isEmpty())
                    error = copy.error();
                copy.exec("ROLLBACK");
                removeWithCompanions(*part);
                return failed(error);
            }
            // The journal the data file's place calls for (never WAL on a share).
            copy.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journalModeFor(dataFile)).toUtf8().constData());
        }
        if (!syncToDisk(*part, false)) {
            removeWithCompanions(*part);
            return failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(*part)));
        }
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(dataFile + QLatin1String(suffix));
        if (std::rename(QFile::encodeName(*part).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
            removeWithCompanions(*part);
            return failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(dataFile)));
        }
        syncToDisk(info.absolutePath(), true);
    }

    const FileCheck after = checkDataFile(dataFile, CheckDepth::Quick);
    if (!after.ok)
        return failed(after.problem);
    outcome.ok = true;
    outcome.message = outcome.safetyBackup.isEmpty()
        ? QStringLiteral("数据已恢复")
        : QStringLiteral("数据已恢复；恢复前的数据已备份到 %1").arg(QDir::toNativeSeparators(outcome.safetyBackup));
    return outcome;
}

std::optional<QString> newestGoodBackup(const QString &backupFolder)
{
    const QFileInfoList files = QDir(backupFolder).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files);
    struct Candidate {
        QDateTime when;
        QString path;
    };
    std::vector<Candidate> candidates;
    for (const QFileInfo &file : files) {
        const QDateTime named = timeInName(file.fileName());
        candidates.push_back({named.isValid() ? named : file.lastModified(), file.absoluteFilePath()});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.when > b.when; });
    for (const Candidate &candidate : candidates) {
        if (checkDataFile(candidate.path, CheckDepth::Quick).ok)
            return candidate.path;
    }
    return std::nullopt;
}

} // namespace quorin::db
