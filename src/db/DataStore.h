#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace quorin::db {

// One open connection to a data file. Statements of one store share its connection.
class DataStore {
public:
    enum class OpenMode {
        CreateIfMissing, // a missing file (and its folder) is created with the schema
        ExistingOnly,    // a missing file is an error
    };

    // Opens the file. On failure returns nullptr and sets error to the engine's (or the file
    // system's) description.
    static std::unique_ptr<DataStore> open(const QString &filePath, OpenMode mode, QString &error);

    ~DataStore();
    DataStore(const DataStore &) = delete;
    DataStore &operator=(const DataStore &) = delete;

    QSqlDatabase database() const;
    const QString &filePath() const { return m_filePath; }
    // True when this open created the file, or completed a file that held no table at all.
    bool created() const { return m_created; }
    // Why the file is not one of ours ("数据文件缺少：…"); empty when it is. Such a file is
    // opened only to look: nothing in it is changed.
    const QString &schemaProblem() const { return m_schemaProblem; }
    // "数据文件夹不可写：…" when the folder takes no new file, so that the file is open read-only;
    // empty otherwise.
    const QString &readOnlyReason() const { return m_readOnlyReason; }

private:
    DataStore(QString filePath, QString connectionName);

    QString m_filePath;
    QString m_connectionName;
    bool m_created = false;
    QString m_schemaProblem;
    QString m_readOnlyReason;
};

// The read-only reason of the store a connection belongs to; empty for a writable one.
QString readOnlyReason(const QSqlDatabase &database);

// The program's data file: data/data.mdb below the program folder.
QString defaultDataFilePath();

// This engine's description of the connection to a data file (the default file when none is given).
QString GetConnectionString();
QString GetConnectionString(const QString &filePath);

// The program-wide store that the windows' statements use. Opened on first use (creating the file
// when it is missing), so start-up never touches the database.
void setApplicationDataFile(const QString &filePath); // closes the open store; next use reopens
QString applicationDataFile();
// The open connection, or an invalid one when the file could not be opened (the reason then comes
// from applicationOpenError()).
QSqlDatabase applicationDatabase();
QString applicationOpenError();
void closeApplicationDatabase();

} // namespace quorin::db
