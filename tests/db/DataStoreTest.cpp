/*
 * Tests opening, creating and checking the SQLite data file: DataStore::open in both modes, the
 * constraints of the schema, and refusal of files whose tables or dates do not fit. They also
 * cover the application-wide connection that ExecuteSql without a database argument uses after
 * setApplicationDataFile. Each test that sets the application data file sets it back to an empty
 * path at its end, so later tests do not inherit it. makeSqliteFile builds fixture files through a
 * connection of its own, and UnwritableFolder makes a folder refuse writes for the read-only case.
 */
#include "db/DataStore.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::db;

// The fixture's path does not exist yet; the first ExecuteSql must create the file with its
// schema, and the journal mode must then read back as wal.
TEST(DataStore, CreatesFolderFileAndSchemaWhenMissing)
{
    test::TestDatabase fixture;
    EXPECT_FALSE(QFileInfo::exists(fixture.path()));
    QString message;
    // records is set only on success; otherwise message holds the error text.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("select * from 故障登记表"), {}, message).records) << message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fixture.path()));
    EXPECT_TRUE(hasQuorinSchema(fixture.database()));
    const SqlOutcome columns = ExecuteSql(QStringLiteral("select * from 故障登记表"), {}, message);
    EXPECT_EQ(columns.records->columnNames(),
              (QStringList{"序号", "日期", "班次", "设备编号", "故障名称", "故障时间", "故障次数"}));
    QSqlQuery pragma(fixture.database());
    ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA journal_mode")) && pragma.next());
    EXPECT_EQ(pragma.value(0).toString(), QStringLiteral("wal"));
}

TEST(DataStore, ExistingFileIsOpenedAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    {
        QString error;
        // The inner scope closes this store before the reopen, so the second open sees the file as
        // it was left on disk, without the dropped table.
        auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store);
        QSqlQuery(store->database()).exec(QStringLiteral("DROP TABLE 设备信息表"));
    }
    QString error;
    auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->created());
    EXPECT_FALSE(hasQuorinSchema(store->database())); // not recreated behind the user's back
    QString message;
    // Querying the dropped table fails, and the message is one isErrorMessage recognises.
    EXPECT_FALSE(ExecuteSql(store->database(), QStringLiteral("select * from 设备信息表"), {}, message));
    EXPECT_TRUE(isErrorMessage(message));

    // ExistingOnly refuses a missing path and fills error with a reason.
    EXPECT_FALSE(DataStore::open(dir.filePath(QStringLiteral("missing.db")), DataStore::OpenMode::ExistingOnly, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DataStore, UnreadableFileTakesTheErrorPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x')); // e.g. an old file of another engine
    file.close();
    setApplicationDataFile(path);
    QString message;
    // 4096 bytes of 'x' are not an SQLite file, so even the first query fails, and its message
    // carries the query-error prefix.
    EXPECT_FALSE(ExecuteSql(QStringLiteral("select * from 设备信息表"), {}, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("查询错误: "))) << message.toStdString();
    // Restores the default so later tests do not open this file.
    setApplicationDataFile(QString());
}

// Uniqueness ignores letter case: 'ab01' is found by 'AB01', inserting 'AB01' again fails, and
// 'plc报警' is refused after 'PLC报警'.
TEST(Schema, EquipmentNumbersAndFaultNamesIgnoreLetterCase)
{
    test::TestDatabase fixture;
    fixture.addEquipment(QStringLiteral("ab01"), QStringLiteral("车床"));
    QString message;
    const SqlOutcome found = ExecuteSql(QStringLiteral("select * from 设备信息表 where 设备编号 = ?"), {QStringLiteral("AB01")}, message);
    ASSERT_TRUE(found.records);
    EXPECT_EQ(found.records->recordCount(), 1);
    EXPECT_FALSE(ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values (?, ?)"),
                            {QStringLiteral("AB01"), QStringLiteral("铣床")}, message));
    EXPECT_TRUE(isErrorMessage(message));
    fixture.addFaultType(QStringLiteral("PLC报警"));
    EXPECT_FALSE(ExecuteSql(QStringLiteral("insert into 故障字段表 (故障字段) values (?)"), {QStringLiteral("plc报警")}, message));
}

TEST(Schema, DeletedNumberIsNeverGivenOutAgain)
{
    test::TestDatabase fixture;
    fixture.addFaultType(QStringLiteral("a"));
    // Deleting the newest row and adding again must give second + 1, so the schema keeps the
    // highest number ever handed out, not just the current maximum.
    const qint64 second = fixture.addFaultType(QStringLiteral("b"));
    QString message;
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from 故障字段表 where 序号 = ?"), {second}, message));
    EXPECT_EQ(fixture.addFaultType(QStringLiteral("c")), second + 1);
}

TEST(Schema, DatesMustBeIsoCalendarDates)
{
    test::TestDatabase fixture;
    QString message;
    // The other columns are fixed, so only the date decides. 2024-02-29 exists in a leap year,
    // while 2023-02-29, slashes, dots and an unpadded month or day are refused.
    const QString insert = QStringLiteral("insert into 故障登记表 (日期, 设备编号, 故障名称, 故障时间, 故障次数) values (?, 'A', 'F', 1, 1)");
    EXPECT_TRUE(ExecuteSql(insert, {QStringLiteral("2024-02-29")}, message)) << message.toStdString();
    for (const char *bad : {"2023-02-29", "2002/8/27", "27.08.2002", "2002-8-27"}) {
        EXPECT_FALSE(ExecuteSql(insert, {QString::fromLatin1(bad)}, message)) << bad;
    }
}

// Column 3 of EXPLAIN QUERY PLAN is the detail text. The plan must read a covering index and need
// no temporary B-tree for ORDER BY, so the index has to hold the filtered, selected and ordered
// columns.
TEST(Schema, CycleQueryUsesTheCoveringIndex)
{
    test::TestDatabase fixture;
    QSqlQuery plan(fixture.database());
    ASSERT_TRUE(plan.exec(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT 设备编号, 日期, 故障时间 FROM 故障登记表 WHERE 故障名称 = 'x' "
        "AND 日期 BETWEEN '2002-01-01' AND '2003-01-01' ORDER BY 设备编号, 日期, 序号")));
    QString details;
    while (plan.next())
        details += plan.value(3).toString() + u'\n';
    EXPECT_TRUE(details.contains(QStringLiteral("COVERING INDEX"))) << details.toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral("TEMP B-TREE"))) << details.toStdString();
}

TEST(DataStore, ConnectionStringNamesTheFile)
{
    const QString text = GetConnectionString(QStringLiteral("/opt/quorin/data/data.mdb"));
    EXPECT_TRUE(text.contains(QStringLiteral("QSQLITE")));
    EXPECT_TRUE(text.contains(QStringLiteral("/opt/quorin/data/data.mdb")));
}

namespace {
// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves a file made by SQLite with these statements run in it (none: a file with no table).
void makeSqliteFile(const QString &path, const QStringList &statements)
{
    // A connection name of its own keeps this connection apart from the application's; the inner
    // scope drops the QSqlDatabase handle before removeDatabase, so the connection is no longer in
    // use when it is removed.
    const QString name = QStringLiteral("fixture-maker");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        for (const QString &statement : statements)
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

// A zero-byte file and an SQLite file holding only a setting count as empty, so even ExistingOnly
// writes the schema into them, created() reports true and schemaProblem stays empty.
TEST(DataStore, AFileLeftWithNoTablesIsCompleted)
{
    const struct {
        const char *name;
        QStringList statements; // empty with writeNothing: a 0-byte file
        bool zeroBytes;
    } cases[] = {
        {"0-byte file", {}, true},
        {"settings but no table", {QStringLiteral("PRAGMA user_version = 7")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        // Opening for writing and letting the QFile close leaves a file of 0 bytes.
        if (c.zeroBytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            makeSqliteFile(path, c.statements);
        }
        QString error;
        auto store = DataStore::open(path, DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store) << error.toStdString();
        EXPECT_TRUE(store->created());
        EXPECT_TRUE(store->schemaProblem().isEmpty()) << store->schemaProblem().toStdString();
        EXPECT_TRUE(hasQuorinSchema(store->database()));
    }
}

// A file with foreign tables, or with the expected tables but a missing column, is opened but
// flagged. schemaProblem lists each missing table or column, the schema check stays false, and the
// file's bytes stay unchanged.
TEST(DataStore, AFileThatIsNotOursIsRefusedNamingWhatIsMissingAndLeftByteForByte)
{
    const struct {
        const char *name;
        QStringList statements;
        QString problem;
    } cases[] = {
        {"foreign tables", {QStringLiteral("CREATE TABLE notes (text TEXT)")},
         QStringLiteral("数据文件缺少：表 设备信息表；表 故障字段表；表 故障登记表")},
        {"log without 班次",
         {QStringLiteral("CREATE TABLE 设备信息表 (序号 INTEGER PRIMARY KEY, 设备编号 TEXT, 设备名称 TEXT)"),
          QStringLiteral("CREATE TABLE 故障字段表 (序号 INTEGER PRIMARY KEY, 故障字段 TEXT)"),
          QStringLiteral("CREATE TABLE 故障登记表 (序号 INTEGER PRIMARY KEY, 日期 TEXT, 设备编号 TEXT, 故障名称 TEXT, "
                         "故障时间 REAL, 故障次数 INTEGER)"),
          QStringLiteral("INSERT INTO 故障登记表 (日期) VALUES ('2024-01-01')")},
         QStringLiteral("数据文件缺少：故障登记表的列 班次")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        makeSqliteFile(path, c.statements);
        // The bytes are captured before any open, so the end of the loop can prove nothing was
        // written.
        const QByteArray before = fileBytes(path);

        QString error;
        auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store) << error.toStdString();
        EXPECT_FALSE(store->created());
        EXPECT_EQ(store->schemaProblem(), c.problem);
        EXPECT_FALSE(hasQuorinSchema(store->database()));
        // Closes this store before the application connection opens the same file.
        store.reset();

        // The program refuses it at open with the same words.
        setApplicationDataFile(path);
        QString message;
        EXPECT_FALSE(ExecuteSql(QStringLiteral("select * from 故障登记表"), {}, message));
        // queryErrorMessage wraps the same problem text, so the refusal through ExecuteSql carries
        // exactly what schemaProblem reported.
        EXPECT_EQ(message, queryErrorMessage(c.problem));
        setApplicationDataFile(QString());

        EXPECT_EQ(fileBytes(path), before);
        // No write-ahead log file may be left beside the refused file.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    }
}

TEST(DataStore, AFileMadeElsewhereWithADateThatIsNotIsoIsRefusedNamingTheFirstBadRow)
{
    // The three tables as another program declares them: no check on the dates.
    const QStringList foreignTables = {
        QStringLiteral("CREATE TABLE 设备信息表 (序号 INTEGER PRIMARY KEY, 设备编号 TEXT, 设备名称 TEXT, 投用日期 TEXT)"),
        QStringLiteral("CREATE TABLE 故障字段表 (序号 INTEGER PRIMARY KEY, 故障字段 TEXT)"),
        QStringLiteral("CREATE TABLE 故障登记表 (序号 INTEGER PRIMARY KEY, 日期, 班次 TEXT, 设备编号 TEXT, 故障名称 TEXT, "
                       "故障时间 REAL, 故障次数 INTEGER)"),
        QStringLiteral("INSERT INTO 设备信息表 (序号, 设备编号, 设备名称, 投用日期) VALUES (1, 'A01', '泵', NULL)"),
        QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (1, '2024-01-31'), (2, '2024-02-29'), (9, '2023-12-01')"),
    };
    // withRows appends further statements to the base tables, whose dates are all valid.
    const auto withRows = [&](const QStringList &more) { return foreignTables + more; };
    // refusal builds the expected message from the table, the row's 序号 and what is wrong with its
    // date.
    const auto refusal = [](const char *table, int row, const char *what) {
        return QStringLiteral("数据文件的日期无法读取：%1序号 %2 的%3").arg(QString::fromUtf8(table)).arg(row).arg(QString::fromUtf8(what));
    };
    // The lowest 序号 is named, not the first inserted: rows 7 and 5 are both bad, and row 5 is
    // reported. A NULL, a blob, a number and a time of day are each refused with their own
    // wording, while a NULL commissioning date is accepted.
    const struct {
        const char *name;
        QStringList statements;
        QString problem; // empty: accepted
    } cases[] = {
        {"every date ISO (and an empty commissioning date)", foreignTables, QString()},
        {"slashes, and the first bad row is named",
         withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (7, '2020/1/5'), (5, '2020-1-5')")}),
         refusal("故障登记表", 5, "日期“2020-1-5”不是yyyy-MM-dd格式的日期")},
        {"a day that does not exist", withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (4, '2023-02-29')")}),
         refusal("故障登记表", 4, "日期“2023-02-29”不是yyyy-MM-dd格式的日期")},
        {"a time of day", withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (4, '2023-02-28 08:00')")}),
         refusal("故障登记表", 4, "日期“2023-02-28 08:00”不是yyyy-MM-dd格式的日期")},
        {"wide digits", withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (4, '２０２３-02-28')")}),
         refusal("故障登记表", 4, "日期“２０２３-02-28”不是yyyy-MM-dd格式的日期")},
        {"a number", withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (4, 20230228)")}),
         refusal("故障登记表", 4, "日期“20230228”不是yyyy-MM-dd格式的日期")},
        {"no date", withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (4, NULL)")}),
         refusal("故障登记表", 4, "日期为空")},
        {"bytes", withRows({QStringLiteral("INSERT INTO 故障登记表 (序号, 日期) VALUES (4, X'323032332D30322D3238')")}),
         refusal("故障登记表", 4, "日期不是文本")},
        {"a commissioning date", withRows({QStringLiteral("UPDATE 设备信息表 SET 投用日期 = '01.03.2019'")}),
         refusal("设备信息表", 1, "投用日期“01.03.2019”不是yyyy-MM-dd格式的日期")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        makeSqliteFile(path, c.statements);
        const QByteArray before = fileBytes(path);

        QString error;
        auto store = DataStore::open(path, DataStore::OpenMode::ExistingOnly, error);
        ASSERT_TRUE(store) << error.toStdString();
        EXPECT_EQ(store->schemaProblem(), c.problem);
        store.reset();
        // Accepted files need no refusal checks.
        if (c.problem.isEmpty())
            continue;

        // Refused at open with the same words, and left as it was.
        setApplicationDataFile(path);
        QString message;
        EXPECT_FALSE(ExecuteSql(QStringLiteral("select * from 故障登记表"), {}, message));
        EXPECT_EQ(message, queryErrorMessage(c.problem));
        setApplicationDataFile(QString());
        EXPECT_EQ(fileBytes(path), before);
    }
}

// After the store closes, only data.mdb may remain, hidden files included, so creating it leaves
// no temporary, journal or WAL file.
TEST(DataStore, ANewFileAppearsOnlyWithItsSchemaAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/data.mdb"));
    QString error;
    {
        auto store = DataStore::open(path, DataStore::OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store) << error.toStdString();
        EXPECT_TRUE(store->created());
        EXPECT_TRUE(hasQuorinSchema(store->database()));
    }
    const QStringList left = QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("data.mdb")});
}

TEST(Schema, CreationErrorsReadLikeEveryOtherFailure)
{
    // An in-memory database capped at two pages makes createSchema fail partway; error must be
    // SQLite's own text, and isEmptyDatabase shows the partial schema was rolled back.
    const QString name = QStringLiteral("tiny");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(database.open());
        // A file that may hold two pages: the schema does not fit, as on a full disk.
        QSqlQuery(database).exec(QStringLiteral("PRAGMA max_page_count = 2"));
        QString error;
        EXPECT_FALSE(createSchema(database, error));
        EXPECT_EQ(error, QStringLiteral("database or disk is full"));
        EXPECT_TRUE(isEmptyDatabase(database)); // all or nothing
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

namespace {
// Makes a folder refuse new files, also for root (the immutable attribute), for the guard's life.
class UnwritableFolder {
public:
    // Tries chattr +i first, which refuses new files even for root; if the command does not
    // succeed, write permission is removed instead, which root can ignore.
    explicit UnwritableFolder(QString folder) : m_folder(std::move(folder))
    {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_folder}) == 0;
        if (!m_immutable)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Clears the attribute if it was set, then restores owner read, write and execute so
    // QTemporaryDir can remove the folder.
    ~UnwritableFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // True when the folder really refuses (not so for root without the attribute).
    bool refuses() const
    {
        // Tries to create a probe file and removes it if it was made, so the check leaves the
        // folder as it found it.
        QFile probe(QDir(m_folder).filePath(QStringLiteral("probe")));
        const bool made = probe.open(QIODevice::WriteOnly);
        if (made)
            probe.remove();
        return !made;
    }

private:
    QString m_folder;
    bool m_immutable = false;
};
} // namespace

TEST(DataStore, AReadOnlyFolderStillReadsAndSaysWhyItCannotWrite)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString path = folder + QStringLiteral("/data.mdb");
    // The first insert creates the folder, the file and the schema. Closing must leave no -wal
    // file, so the data file alone holds the row once the folder refuses writes.
    setApplicationDataFile(path);
    QString message;
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values ('A01', '车床')"), {}, message))
        << message.toStdString();
    closeApplicationDatabase();
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));

    UnwritableFolder guard(folder);
    // Fails rather than skips when neither chattr nor permissions can make the folder refuse new
    // files.
    ASSERT_TRUE(guard.refuses()) << "this machine cannot make a folder refuse new files";
    const QString expected = QStringLiteral("数据文件夹不可写：%1").arg(QDir::toNativeSeparators(folder));

    // Reading still works with the folder unwritable.
    const SqlOutcome read = ExecuteSql(QStringLiteral("select 设备编号 from 设备信息表"), {}, message);
    ASSERT_TRUE(read.records) << message.toStdString();
    EXPECT_EQ(read.records->text(0, 0), QStringLiteral("A01"));

    const SqlOutcome write =
        ExecuteSql(QStringLiteral("insert into 设备信息表 (设备编号, 设备名称) values ('B02', '铣床')"), {}, message);
    EXPECT_FALSE(write);
    // A write fails as SqlFailure::ReadOnly with the folder named in native separators, and
    // Transaction::begin on the same connection reports the same text.
    EXPECT_EQ(write.failure, SqlFailure::ReadOnly);
    EXPECT_EQ(message, expected);
    Transaction transaction(applicationDatabase());
    EXPECT_FALSE(transaction.begin(message));
    EXPECT_EQ(message, expected);
    // Closed while the folder still refuses writes; the guard, declared after dir, restores the
    // folder before QTemporaryDir removes it.
    closeApplicationDatabase();
    setApplicationDataFile(QString());
}
