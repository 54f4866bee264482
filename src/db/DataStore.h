#pragma once

#include "db/DatabaseUrl.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace quorin::db {

// One open connection to a data file or a database server. Statements of one store share it.
class DataStore {
public:
    enum class OpenMode {
        CreateIfMissing, // a missing file (and its folder) is created with the schema
        ExistingOnly,    // a missing file is an error
    };

    // Opens the file, or connects to the server when given a "postgresql://" URL (an empty server
    // database gets the schema under CreateIfMissing). On failure returns nullptr and sets error to
    // the engine's (or the file system's) description.
    static std::unique_ptr<DataStore> open(const QString &location, OpenMode mode, QString &error);

    ~DataStore();
    DataStore(const DataStore &) = delete;
    DataStore &operator=(const DataStore &) = delete;

    QSqlDatabase database() const;
    // The file's absolute path, or the server's URL (displayText()).
    const QString &filePath() const { return m_filePath; }
    const DatabaseLocation &location() const { return m_location; }
    Engine engine() const { return m_location.engine; }
    bool isServer() const { return m_location.isServer(); }
    // True when this open created the file, or completed a file that held no table at all.
    bool created() const { return m_created; }
    // Why the file is not one of ours ("数据文件缺少：…", or a date that is not ISO: "数据文件的日期
    // 无法读取：…"); empty when it is. Such a file is
    // opened only to look: nothing in it is changed.
    const QString &schemaProblem() const { return m_schemaProblem; }
    // "数据文件夹不可写：…" when the folder takes no new file, so that the file is open read-only;
    // empty otherwise.
    const QString &readOnlyReason() const { return m_readOnlyReason; }

private:
    DataStore(QString filePath, QString connectionName);

    static std::unique_ptr<DataStore> openFile(const QString &filePath, OpenMode mode, QString &error);
    static std::unique_ptr<DataStore> openServer(const DatabaseLocation &location, OpenMode mode, QString &error);

    QString m_filePath;
    DatabaseLocation m_location;
    QString m_connectionName;
    bool m_created = false;
    QString m_schemaProblem;
    QString m_readOnlyReason;
};

// The read-only reason of the store a connection belongs to; empty for a writable one.
QString readOnlyReason(const QSqlDatabase &database);

// The program's data file: data/data.mdb below the program folder.
QString defaultDataFilePath();
// The database the program uses when told none: the server named in quorin.ini, else that file.
QString defaultDatabaseLocation();

// This engine's description of the connection to a data file (the default file when none is given).
QString GetConnectionString();
QString GetConnectionString(const QString &filePath);

// The program-wide store that the windows' statements use. Opened on first use (creating the file
// when it is missing), so start-up never touches the database.
void setApplicationDataFile(const QString &filePath); // closes the open store; next use reopens
QString applicationDataFile();
// The open connection, or an invalid one when the file could not be opened (the reason then comes
// from applicationOpenError()). A server connection found lost is opened anew here.
QSqlDatabase applicationDatabase();
// True when the program's database is a server (from the setting or setApplicationDataFile).
bool applicationDatabaseIsServer();
// What the caption and the about window name: the file, or the server URL.
QString applicationDatabaseDisplayName();
QString applicationOpenError();
void closeApplicationDatabase();

} // namespace quorin::db
